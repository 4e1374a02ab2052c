/*
 * Holds the G-sensor graph's samples with their source and key channel, plus the cursor and the
 * zoom limits. fill replaces everything and sets rebuilt, and a redraw clears it. FindSample does
 * both searches: an exact binary search, or a search by whole second. The cursor and click lookups
 * are built on it. drawnSamples chooses which samples to draw, and lineRuns splits them wherever
 * the time gap exceeds kJoinGapMs.
 */
#include "playback/GSensorData.h"

#include <algorithm>

namespace dl {

namespace {

// This is floor division to seconds, so negative times go to the earlier second: -1 gives -1,
// -1000 gives -1 and -1001 gives -2.
int64_t wholeSecond(int64_t ms) {
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

}  // namespace

void GSensorData::fill(std::vector<GSample> samples, GSensorSource source, int keyChannel) {
    samples_ = std::move(samples);
    // An empty fill always gives source None, whatever source was passed.
    source_ = samples_.empty() ? GSensorSource::None : source;
    keyChannel_ = keyChannel;
    cursor_ = -1;
    rebuilt = true;
}

void GSensorData::clear() {
    fill({}, GSensorSource::None);
}

int GSensorData::FindSample(int64_t timeMs, bool exact) const {
    if (samples_.empty()) return -1;
    int last = static_cast<int>(samples_.size()) - 1;
    if (exact) {
        // Any time at or after the last sample gives the last index.
        if (timeMs >= samples_[last].timeMs) return last;
        // upper_bound finds the first sample strictly after timeMs, and one before it is the
        // answer. With samples at 0, 500 and 1000, a time of 700 gives 1, and -5 gives -1.
        auto after = std::upper_bound(samples_.begin(), samples_.end(), timeMs,
                                      [](int64_t t, const GSample& s) { return t < s.timeMs; });
        return static_cast<int>(after - samples_.begin()) - 1;
    }
    int64_t second = wholeSecond(timeMs);
    // Any time in or after the last sample's second gives the last index.
    if (second >= wholeSecond(samples_[last].timeMs)) return last;
    // A linear scan returns the first sample in that second, or -1 when a gap leaves that second
    // without a sample.
    for (int i = 0; i <= last; ++i) {
        if (wholeSecond(samples_[i].timeMs) == second) return i;
    }
    return -1;
}

int GSensorData::findSampleForClick(int64_t timeMs) const {
    // Exact search applies to every source other than Log, None included.
    return FindSample(timeMs, source_ != GSensorSource::Log);
}

bool GSensorData::SetCursorTime(int64_t timeMs) {
    int index = FindSample(timeMs, true);
    // No move, including staying at -1, returns false.
    if (index == cursor_) return false;
    cursor_ = index;
    return true;
}

void GSensorData::setCursor(int index) {
    // An out-of-range index clears the cursor to -1.
    cursor_ = (index >= 0 && index < static_cast<int>(samples_.size())) ? index : -1;
}

void GSensorData::ZoomIn() {
    // Levels run from 1 to 4. Each zoom in narrows the limits by 1 down to ±1, so the default
    // level 3 (±2) goes to level 4 (±1).
    if (zoomLevel_ < 4) {
        ++zoomLevel_;
        upper_ = std::max(upper_ - 1.0f, 1.0f);
        lower_ = std::min(lower_ + 1.0f, -1.0f);
    }
}

void GSensorData::ZoomOut() {
    if (zoomLevel_ > 1) {
        --zoomLevel_;
        upper_ = std::min(upper_ + 1.0f, 4.0f);
        lower_ = std::max(lower_ - 1.0f, -4.0f);
    }
}

void GSensorData::setZoomLevel(int level) {
    zoomLevel_ = std::clamp(level, 1, 4);
    // The limit is 5 minus the level, so level 1 gives ±4 and level 2 gives ±3.
    upper_ = static_cast<float>(5 - zoomLevel_);
    lower_ = -upper_;
}

int64_t GSensorData::firstTimeMs() const {
    return samples_.empty() ? 0 : samples_.front().timeMs;
}
int64_t GSensorData::lastTimeMs() const {
    return samples_.empty() ? 0 : samples_.back().timeMs;
}

std::vector<int> GSensorData::drawnSamples() const {
    std::vector<int> drawn;
    for (int i = 0; i < static_cast<int>(samples_.size()); ++i) {
        // Logs draw every sample, while a drive draws only the samples of its key channel.
        if (source_ == GSensorSource::Log || samples_[i].channel == keyChannel_) drawn.push_back(i);
    }
    return drawn;
}

std::vector<std::vector<int>> GSensorData::lineRuns() const {
    std::vector<std::vector<int>> runs;
    int64_t previousMs = 0;
    for (int index : drawnSamples()) {
        int64_t t = samples_[index].timeMs;
        // A gap over 1500 ms starts a new run, while exactly 1500 still joins. Times 0, 1000 and
        // 3000 give runs {0, 1000} and {3000}.
        if (runs.empty() || t - previousMs > kJoinGapMs) runs.emplace_back();
        runs.back().push_back(index);
        previousMs = t;
    }
    return runs;
}

}  // namespace dl
