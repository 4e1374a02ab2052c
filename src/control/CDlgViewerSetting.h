#pragma once
// The viewer settings dialog: deblocking and the de-interlace method, stored in the viewer
// settings (section "SYSTEM"); the map page and the offline map file (section "MAP"); what
// opening a card does with damaged files, and whether times are shown GPS-corrected
// ("SYSTEM"); whether and how fast parked stretches are played through ("PLAY"); and on the
// Display page the units, clock and date order ("DISPLAY").

#include <QDialog>

#include "app/LanguageTable.h"
#include "app/Prompts.h"
#include "app/ViewerSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace dl {

inline constexpr int kDeinterlaceAuto = 99;
// The list position of a DeInterlace value (0..3 as they are, 99 and anything else "Auto").
int deinterlaceIndexOf(int deInterlace);
// The DeInterlace value of a list position: 0..3, or 99 for the last entry ("Auto").
int deinterlaceValueOf(int index);

// Stores the choice in the settings and writes Deblock and DeInterlace of section "SYSTEM".
bool applyVideoQuality(ViewerSettings& settings, bool deblock, int deinterlaceIndex);

// The map choices of the dialog in list order and their MapType values: Google 1, Naver 2,
// OpenStreetMap 5, none 4 (the server then sends no page).
inline constexpr int kMapTypeChoices[] = {1, 2, 5, 4};
// The list position of a MapType value (any value without a page is "none").
int mapChoiceIndexOf(int mapType);
// Stores the map choice in the settings and writes MapType of section "MAP"; the map
// follows it from the next start.
bool applyMapChoice(ViewerSettings& settings, int choiceIndex);

// What the dialog says about an offline map file: its zoom range and format, or why it
// cannot be used; empty for no file.
std::string describeOfflineMap(const std::string& path, bool& usable);

// Stores the evidence choices and writes KeepDamagedFiles of section "SYSTEM".
bool applyEvidenceChoices(ViewerSettings& settings, bool keepDamagedFiles);
// Stores the choice of GPS-corrected times and writes ShowGpsTime of section "SYSTEM".
bool applyClockChoice(ViewerSettings& settings, bool showGpsTime);

// The skip speeds of the dialog in list order.
inline constexpr int kSkipSpeedChoices[] = {2, 4, 8, 16};
// The list position of a skip speed (anything else: 16x).
int skipSpeedIndexOf(int speed);
// Stores whether parked stretches are skipped and the speed of a list position.
bool applySkipChoice(ViewerSettings& settings, bool skip, int speedIndex);

// The Display page's choices in list order: speed km/h, mph; distance km, miles; clock 24-,
// 12-hour; date order the recorder's, the desktop's.
struct DisplayChoices {
    int speed = 0;
    int distance = 0;
    int clock = 0;
    int dateOrder = 0;
};
DisplayChoices displayChoicesOf(const DisplayFormat& format);
// The format of the choices, with the locale pattern of base.
DisplayFormat displayFormatOf(const DisplayChoices& choices, const DisplayFormat& base);
// The page's example line: a date, a clock time, a speed and a distance as they will show.
std::string displayExample(const DisplayFormat& format);

class CDlgViewerSetting : public QDialog {
    Q_OBJECT
  public:
    // prompts: where the offline map file is chosen.
    CDlgViewerSetting(const LanguageTable& texts, ViewerSettings& settings, Prompts& prompts,
                      QWidget* parent = nullptr);

    QCheckBox* deblockBox() const { return deblock_; }
    QComboBox* deinterlaceList() const { return deinterlace_; }
    QComboBox* mapList() const { return map_; }
    QLineEdit* offlineMapEdit() const { return offlineMap_; }
    QLabel* offlineMapStatus() const { return offlineMapStatus_; }
    QCheckBox* keepDamagedBox() const { return keepDamaged_; }
    QCheckBox* gpsTimeBox() const { return gpsTime_; }
    QCheckBox* skipParkedBox() const { return skipParked_; }
    QComboBox* skipSpeedList() const { return skipSpeed_; }
    QTabWidget* pages() const { return pages_; }
    QComboBox* speedUnitList() const { return speedUnit_; }
    QComboBox* distanceUnitList() const { return distanceUnit_; }
    QComboBox* clockList() const { return clock_; }
    QComboBox* dateOrderList() const { return dateOrder_; }
    QLabel* displayExampleLabel() const { return displayExample_; }

    // Stores the choices; an offline map file that cannot be used keeps the dialog open
    // with the reason shown under it.
    void accept() override;

  private:
    void addMapGroup(const LanguageTable& texts);
    void addEvidenceGroup(const LanguageTable& texts);
    void addPlayingGroup(const LanguageTable& texts);
    QWidget* buildDisplayPage(const LanguageTable& texts);
    DisplayChoices chosenDisplay() const;
    void showDisplayExample();
    void chooseOfflineMap();
    bool showOfflineMapStatus();

    ViewerSettings& settings_;
    Prompts& prompts_;
    QCheckBox* deblock_;
    QComboBox* deinterlace_;
    QComboBox* map_;
    QLineEdit* offlineMap_;
    QLabel* offlineMapStatus_;
    QCheckBox* keepDamaged_ = nullptr;
    QCheckBox* gpsTime_ = nullptr;
    QCheckBox* skipParked_ = nullptr;
    QComboBox* skipSpeed_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QVBoxLayout* generalPage_ = nullptr;
    QComboBox* speedUnit_ = nullptr;
    QComboBox* distanceUnit_ = nullptr;
    QComboBox* clock_ = nullptr;
    QComboBox* dateOrder_ = nullptr;
    QLabel* displayExample_ = nullptr;
};

}  // namespace dl
