#pragma once
// The skinned main panel: the file list window, the video area with its button strip,
// the map area, the play time and digit displays, the G-sensor graph and the log panes,
// arranged from the skin description.

#include <QWidget>
#include <map>

#include "app/AppContext.h"
#include "control/SkinDescription.h"

class QListWidget;
class QTabWidget;
class QGridLayout;
class QSplitter;

namespace dl {

class CGSensorControl;
class CNQButton;
class CNQCarSignal;
class CNQDigit;
class CPaneLogInfo;
class CPaneLogSearch;
class CWndImgInfoPanel;
class CWndPanePanel;
class CWndPlayTimePanel;
class CWndSearch;
class CWndSeekBar;
struct AppFonts;

class CMainBackPanel : public QWidget {
    Q_OBJECT
  public:
    CMainBackPanel(AppContext& context, const SkinDescription& skin, const AppFonts& fonts,
                   QWidget* parent = nullptr);

    CWndSearch* fileList() const { return fileList_; }
    QListWidget* loadedList() const { return loadedList_; }
    CWndPanePanel* panes() const { return panes_; }
    CWndSeekBar* seekBar() const { return seekBar_; }
    CWndImgInfoPanel* imageInfo() const { return imageInfo_; }
    CPaneLogInfo* logView() const { return logView_; }
    CWndPlayTimePanel* playTime() const { return playTime_; }
    CNQDigit* digit(const std::string& name) const { return digits_.at(name); }
    CNQCarSignal* carSignal() const { return carSignal_; }
    CGSensorControl* graph() const { return graph_; }
    CPaneLogInfo* logInfo() const { return logInfo_; }
    CPaneLogSearch* logSearch() const { return logSearch_; }
    QTabWidget* logTabs() const { return logTabs_; }
    QWidget* mapArea() const { return mapArea_; }
    // Button of the strip by its skin name ("Play", "Stop", ...); null when not in the skin.
    CNQButton* button(const std::string& name) const;
    const std::map<std::string, CNQButton*>& buttons() const { return buttons_; }
    // Puts the map widget into the map area.
    void setMapWidget(QWidget* map);
    // The file list column, shown or shut (also when dragged shut); showing it again
    // returns the columns to their sizes for the window's width.
    void showFileList(bool shown);
    bool fileListShown() const;
    QSplitter* columns() const { return columns_; }
    // The viewer settings' units, clock or date order changed: the speed digit's unit and
    // the graph's time labels follow (the other displays follow at the next position).
    void displayFormatChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* buildLeftColumn();
    QWidget* buildVideoColumn();
    QWidget* buildButtonStrip();
    QWidget* buildSideColumn();
    QWidget* buildDigits();
    QWidget* buildGraph();
    QWidget* buildLogTabs();
    QString gui(const char* key, const char* text) const;
    void scaleColumns();
    int fileListWidth() const;

    // The side columns' widths never go below this share of the skin's (1280-pixel) ones.
    static constexpr double kNarrowestScale = 0.8;

    AppContext& context_;
    const SkinDescription& skin_;
    const AppFonts& fonts_;
    CWndSearch* fileList_ = nullptr;
    QListWidget* loadedList_ = nullptr;
    CWndPanePanel* panes_ = nullptr;
    CWndSeekBar* seekBar_ = nullptr;
    CWndImgInfoPanel* imageInfo_ = nullptr;
    CPaneLogInfo* logView_ = nullptr;
    CWndPlayTimePanel* playTime_ = nullptr;
    std::map<std::string, CNQDigit*> digits_;
    CNQCarSignal* carSignal_ = nullptr;
    CGSensorControl* graph_ = nullptr;
    CPaneLogInfo* logInfo_ = nullptr;
    CPaneLogSearch* logSearch_ = nullptr;
    QTabWidget* logTabs_ = nullptr;
    QWidget* mapArea_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QWidget* sideColumn_ = nullptr;
    QWidget* logColumn_ = nullptr;
    QWidget* graphBox_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    QSplitter* columns_ = nullptr;
    bool columnsDragged_ = false;  // the user set the columns' widths
    std::map<std::string, CNQButton*> buttons_;
};

}  // namespace dl
