#pragma once
// The play clock's periodic timer on the GUI thread: a QTimer, precise for normal play.

#include <QTimer>
#include <functional>

#include "playback/PlayClockParts.h"

namespace dl {

class QtTickTimer : public TickTimer {
  public:
    explicit QtTickTimer(std::function<void()> onTick);
    bool start(int intervalMs, bool precise) override;
    void stop() override { timer_.stop(); }
    bool running() const { return timer_.isActive(); }

  private:
    QTimer timer_;
};

}  // namespace dl
