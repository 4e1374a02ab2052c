#pragma once
// The car-signal display: brake, left and right turn signals and the emergency light,
// lit from the car-signal byte of the shown position.

#include <QWidget>
#include <cstdint>

#include "app/LanguageTable.h"

namespace dl {

// Bits of the car-signal byte as the display reads them.
enum CarSignalBit : uint8_t {
    kCarSignalBrake = 0x01,
    kCarSignalLeft = 0x02,
    kCarSignalRight = 0x04,
    kCarSignalEmergency = 0x08,
};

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
