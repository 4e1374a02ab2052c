#pragma once
// The steps of a chosen rate over a stretch of recording time: step k lies k × 1000 / rate
// ms after the start. A frame fills the step its time has reached, allowing for a frame
// that comes a little early (frame times are cut to whole milliseconds and the camera's
// clock wanders) by up to half a frame interval; each step is filled at most once, and
// steps after the end of the stretch not at all.

#include <algorithm>
#include <cstdint>

namespace dl {

class FrameSteps {
  public:
    static constexpr int64_t kNone = -1;

    FrameSteps(int64_t startMs, int64_t endMs, int rate, float cameraRate)
        : startMs_(startMs),
          endMs_(endMs),
          rate_(rate > 0 ? rate : 1),
          earlyMs_(int64_t(500.0f / std::max(cameraRate, float(rate_)))) {}

    // The step a frame at timeMs fills, or kNone (before the start, after the stretch, or
    // its step filled already).
    int64_t stepFor(int64_t timeMs) const {
        if (timeMs < startMs_ || timeMs > endMs_) return kNone;
        int64_t step = (timeMs - startMs_ + earlyMs_) * rate_ / 1000;
        bool inStretch = step * 1000 <= (endMs_ - startMs_ + earlyMs_) * rate_;
        return inStretch && step >= next_ ? step : kNone;
    }
    // Marks steps up to and including step as done.
    void fill(int64_t step) { next_ = step + 1; }
    // The first step not filled yet.
    int64_t next() const { return next_; }

  private:
    int64_t startMs_;
    int64_t endMs_;
    int64_t rate_;
    int64_t earlyMs_;
    int64_t next_ = 0;
};

}  // namespace dl
