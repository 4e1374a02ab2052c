#pragma once
// The car-signal display: brake, left and right turn signals and the emergency light,
// lit from the car-signal byte of the shown position.

#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/LanguageTable.h"
#include "formats/FrameInfo.h"

namespace dl {

class CNQCarSignal : public QWidget {
    Q_OBJECT
  public:
    CNQCarSignal(const LanguageTable& texts, QWidget* parent = nullptr);

    // True when the byte changed (the display is then repainted).
    bool setSignals(uint8_t signalBits);
    uint8_t signalBits() const { return signals_; }
    QSize sizeHint() const override { return {240, 40}; }

    // Each lamp's share of the display, as wide as its name needs and an equal part of the
    // room left; the names' font shrinks (to a floor) when the display is narrow.
    struct LampCell {
        QString name;
        QRectF cell;
    };
    std::vector<LampCell> lampCells() const;
    QFont labelFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kMinLabelPx = 8;
    static constexpr double kLabelPaddingPx = 8;
    QRectF frameBox() const;
    QStringList names() const;

    const LanguageTable& texts_;
    uint8_t signals_ = 0;
};

}  // namespace dl
