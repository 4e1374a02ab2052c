/*
 * Adapts a QTimer to the clock's TickTimer: each timeout calls the given callback.
 */
#include "gui/QtTickTimer.h"

namespace dl {

QtTickTimer::QtTickTimer(std::function<void()> onTick) {
    QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
}

bool QtTickTimer::start(int intervalMs, bool precise) {
    timer_.setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
    // An interval of 0 or less runs as 1 ms.
    timer_.start(std::max(1, intervalMs));
    return true;
}

}  // namespace dl
