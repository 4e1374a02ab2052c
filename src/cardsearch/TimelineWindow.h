#pragma once
// The stretch of time a timeline view shows: at most the card's whole range (with a small
// margin), zoomed in down to ten seconds, panned within the range, with the spacing of its
// time labels. No drawing here; the view maps its pixels through xOf and timeAt.

#include <cstdint>

namespace dl {

class TimelineWindow {
  public:
    static constexpr int64_t kMinSpanMs = 10'000;

    // Shows the whole range.
    void showAll(int64_t rangeBeginMs, int64_t rangeEndMs);
    // Zooms by factor (below 1 in, above 1 out), keeping timeMs at the same place.
    void zoom(int64_t timeMs, double factor);
    // Moves the window by deltaMs, staying within the range.
    void pan(int64_t deltaMs);
    // Shows [beginMs, endMs], within the limits of zoom and range.
    void show(int64_t beginMs, int64_t endMs);

    int64_t beginMs() const { return beginMs_; }
    int64_t endMs() const { return endMs_; }
    int64_t spanMs() const { return endMs_ - beginMs_; }
    // Position in a view `width` wide, and the moment at a position.
    double xOf(int64_t timeMs, double width) const;
    int64_t timeAt(double x, double width) const;
    // A label spacing (1 s, 5 s, ... 1 h, ... 1 day, then whole days) that gives at most
    // maxLabels labels across the window.
    int64_t labelStepMs(int maxLabels) const;

  private:
    void clampToRange();

    int64_t rangeBeginMs_ = 0;
    int64_t rangeEndMs_ = kMinSpanMs;
    int64_t beginMs_ = 0;
    int64_t endMs_ = kMinSpanMs;
};

}  // namespace dl
