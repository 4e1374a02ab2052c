/*
 * Holds the visible window inside a range set by showAll, which widens the card's range to at
 * least kMinSpanMs and adds 2% of the span as a margin on each side. zoom, pan and show set a new
 * window and then call clampToRange, which slides the window back inside the range without
 * changing its length. xOf and timeAt convert between times and positions linearly across the
 * window.
 */
#include "cardsearch/TimelineWindow.h"

#include <algorithm>
#include <cmath>

namespace dl {
namespace {

constexpr double kMarginShare = 0.02;

}  // namespace

void TimelineWindow::showAll(int64_t rangeBeginMs, int64_t rangeEndMs) {
    // Example: a range of 0..100000 ms becomes -2000..102000, while a 3 s range is first widened
    // to 10 s and gets margins of 200 ms.
    int64_t span = std::max(rangeEndMs - rangeBeginMs, kMinSpanMs);
    int64_t margin = int64_t(double(span) * kMarginShare);
    rangeBeginMs_ = rangeBeginMs - margin;
    rangeEndMs_ = rangeBeginMs + span + margin;
    beginMs_ = rangeBeginMs_;
    endMs_ = rangeEndMs_;
}

void TimelineWindow::zoom(int64_t timeMs, double factor) {
    if (!(factor > 0)) return;
    // The zoom point keeps its share of the window: at share 0.25 of a 40 s window, a factor of
    // 0.5 gives 20 s with timeMs 5 s from the left edge.
    double share = spanMs() > 0 ? double(timeMs - beginMs_) / double(spanMs()) : 0.5;
    share = std::clamp(share, 0.0, 1.0);
    int64_t span = int64_t(std::llround(double(spanMs()) * factor));
    span = std::clamp(span, kMinSpanMs, rangeEndMs_ - rangeBeginMs_);
    beginMs_ = timeMs - int64_t(std::llround(share * double(span)));
    endMs_ = beginMs_ + span;
    clampToRange();
}

void TimelineWindow::pan(int64_t deltaMs) {
    beginMs_ += deltaMs;
    endMs_ += deltaMs;
    clampToRange();
}

void TimelineWindow::show(int64_t beginMs, int64_t endMs) {
    int64_t span = std::clamp(endMs - beginMs, kMinSpanMs, rangeEndMs_ - rangeBeginMs_);
    int64_t middle = beginMs + (endMs - beginMs) / 2;
    beginMs_ = middle - span / 2;
    endMs_ = beginMs_ + span;
    clampToRange();
}

void TimelineWindow::clampToRange() {
    int64_t span = spanMs();
    if (beginMs_ < rangeBeginMs_) beginMs_ = rangeBeginMs_;
    // zoom, show and showAll never leave a span longer than the range, and pan keeps the span, so
    // after these two checks the window lies within the range.
    if (beginMs_ + span > rangeEndMs_) beginMs_ = rangeEndMs_ - span;
    endMs_ = beginMs_ + span;
}

double TimelineWindow::xOf(int64_t timeMs, double width) const {
    if (spanMs() <= 0) return 0;
    return double(timeMs - beginMs_) * width / double(spanMs());
}

int64_t TimelineWindow::timeAt(double x, double width) const {
    if (!(width > 0)) return beginMs_;
    return beginMs_ + int64_t(std::llround(x / width * double(spanMs())));
}

int64_t TimelineWindow::labelStepMs(int maxLabels) const {
    static constexpr int64_t kSteps[] = {1000,    2000,    5000,     10000,    15000,    30000,
                                         60000,   120000,  300000,   600000,   900000,   1800000,
                                         3600000, 7200000, 10800000, 21600000, 43200000, 86400000};
    // Example: a 10-minute window with 6 labels wants 100000 ms, so the first step at least that
    // long, 120000, is chosen; beyond a day the step is rounded up to whole days.
    int64_t wanted = spanMs() / std::max(1, maxLabels);
    for (int64_t step : kSteps)
        if (step >= wanted) return step;
    int64_t days = (wanted + 86400000 - 1) / 86400000;
    return days * 86400000;
}

}  // namespace dl
