#pragma once
// The data behind the G-sensor graph: the samples of a drive or of logs, the zoom level
// with its value limits, the cursor, and the searches and runs the drawing needs.
// Plain C++ so the graph can be tested and drawn anywhere.

#include <cstdint>
#include <vector>

#include "playback/GraphSamples.h"

namespace dl {

class GSensorData {
  public:
    static constexpr int64_t kJoinGapMs = 1500;
    static constexpr int kDefaultZoomLevel = 3;

    // Replaces the samples (sorted by time by the caller); the cursor is cleared.
    // keyChannel selects the samples drawn for a drive.
    void fill(std::vector<GSample> samples, GSensorSource source, int keyChannel = 0);
    void clear();

    const std::vector<GSample>& samples() const { return samples_; }
    GSensorSource source() const { return source_; }
    int keyChannel() const { return keyChannel_; }
    bool empty() const { return samples_.empty(); }
    // Set by every fill, cleared by whoever redraws.
    bool rebuilt = false;

    // Exact search: the last sample at or before timeMs (the last sample from its time on);
    // -1 before the first. Second search: whole seconds, the first sample of that second.
    int FindSample(int64_t timeMs, bool exact) const;
    // The search used for clicks: exact for drives, by second for logs.
    int findSampleForClick(int64_t timeMs) const;

    int cursor() const { return cursor_; }
    // Puts the cursor on the sample for timeMs; true when it moved.
    bool SetCursorTime(int64_t timeMs);
    void setCursor(int index);

    void ZoomIn();
    void ZoomOut();
    void setZoomLevel(int level);
    int zoomLevel() const { return zoomLevel_; }
    float upperLimit() const { return upper_; }
    float lowerLimit() const { return lower_; }

    int64_t firstTimeMs() const;
    int64_t lastTimeMs() const;

    // The indices of the samples drawn as lines: the key channel's for a drive, all for logs.
    std::vector<int> drawnSamples() const;
    // drawnSamples() split into runs that are joined by lines (gaps above 1500 ms split).
    std::vector<std::vector<int>> lineRuns() const;

  private:
    std::vector<GSample> samples_;
    GSensorSource source_ = GSensorSource::None;
    int keyChannel_ = 0;
    int cursor_ = -1;
    int zoomLevel_ = kDefaultZoomLevel;
    float upper_ = 2.0f;
    float lower_ = -2.0f;
};

}  // namespace dl
