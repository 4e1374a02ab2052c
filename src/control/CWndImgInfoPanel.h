#pragma once
// The image-information panel: speed and GPS position of the shown frame as text.

#include <QFont>
#include <QWidget>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "playback/LogInfoText.h"

namespace dl {

class CWndImgInfoPanel : public QWidget {
    Q_OBJECT
  public:
    // format: the viewer settings' display choices, read at each update.
    CWndImgInfoPanel(const LanguageTable& texts, const DisplayFormat& format,
                     QWidget* parent = nullptr);

    void setPosition(int speedKmh, bool gpsValid, double latitudeDeg, double longitudeDeg);
    const ImgInfoLines& lines() const { return lines_; }
    bool gpsValid() const { return gpsValid_; }

    // The three lines as painted at the present size: the font is as large as the panel
    // allows without cutting a line.
    struct PlacedLine {
        QString text;
        QPoint origin;  // the start of its baseline
        QRect box;      // the pixels it covers
    };
    QFont lineFont() const;
    std::vector<PlacedLine> placedLines() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kMinFontPx = 7;
    int indent() const;

    const LanguageTable& texts_;
    const DisplayFormat& format_;
    ImgInfoLines lines_;
    bool gpsValid_ = false;
};

}  // namespace dl
