#pragma once
// The car-signal display: brake, left and right turn signals and the emergency light,
// lit from the car-signal byte of the shown position.

#include <QWidget>
#include <cstdint>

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

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const LanguageTable& texts_;
    uint8_t signals_ = 0;
};

}  // namespace dl
