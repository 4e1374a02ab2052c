#pragma once
// The image-information panel: speed and GPS position of the shown frame as text.

#include <QWidget>
#include <string>

#include "app/LanguageTable.h"
#include "playback/LogInfoText.h"

namespace dl {

class CWndImgInfoPanel : public QWidget {
    Q_OBJECT
  public:
    CWndImgInfoPanel(const LanguageTable& texts, QWidget* parent = nullptr);

    void setPosition(int speedKmh, bool gpsValid, double latitudeDeg, double longitudeDeg);
    const ImgInfoLines& lines() const { return lines_; }
    bool gpsValid() const { return gpsValid_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const LanguageTable& texts_;
    ImgInfoLines lines_;
    bool gpsValid_ = false;
};

}  // namespace dl
