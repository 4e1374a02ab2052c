/*
 * Turns log records into motion samples and finds the parked stretches among them. driveMotionOf
 * keeps the records within a second either side of the window, sorts them stably by time and drops
 * repeated times. It makes one sample per kept record, holding its speed (-1 when the record is
 * not valid) and the largest axis change since the record kept before it. parkedStretches scans
 * those samples for still runs. logsMeeting picks the log paths whose possible span meets a window
 * and orders them by start time.
 */
#include "playback/DriveMotion.h"

#include <algorithm>
#include <cmath>

#include "formats/EntryName.h"

namespace dl {

namespace {

// The first record has nothing to compare with, so its change is 0 and it can never be a G event.
float largestChange(const LogRecord& record, const LogRecord* previous) {
    if (!previous) return 0;
    return std::max({std::fabs(record.accelX - previous->accelX),
                     std::fabs(record.accelY - previous->accelY),
                     std::fabs(record.accelZ - previous->accelZ)});
}

// Runs shorter than a minute are dropped, and a kept run is trimmed 2000 ms at each end: still
// from 100000 to 190000 gives parked [102000, 188000].
void addRun(std::vector<TimeSpan>& parked, const MotionSample& first, const MotionSample& last) {
    if (last.timeMs - first.timeMs < kMinParkedMs) return;
    parked.push_back({first.timeMs + kParkedMarginMs, last.timeMs - kParkedMarginMs});
}

}  // namespace

bool MotionSample::still() const {
    // Speed counts as none when it rounds to 0 km/h, so 0.4 is still and 0.5 is not. No fix (-1)
    // also counts as no speed.
    const bool noSpeed = speedKmh < 0 || int(speedKmh + 0.5f) == 0;
    return noSpeed && motionG < kGEventG;
}

std::vector<TimeSpan> parkedStretches(std::span<const MotionSample> samples) {
    std::vector<TimeSpan> parked;
    size_t runStart = 0;
    bool inRun = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        // A sample joins the open run only if it is still and at most 2500 ms after the previous
        // sample. Otherwise the run ends at the previous sample, and a new one opens here if this
        // sample is still. Checking inRun first keeps samples[i - 1] from being read at i = 0.
        const bool joins = inRun && samples[i].still() &&
                           samples[i].timeMs - samples[i - 1].timeMs <= kMaxRecordGapMs;
        if (joins) continue;
        if (inRun) addRun(parked, samples[runStart], samples[i - 1]);
        inRun = samples[i].still();
        runStart = i;
    }
    if (inRun) addRun(parked, samples[runStart], samples.back());
    return parked;
}

DriveMotion driveMotionOf(std::span<const LogRecord> records, int64_t beginMs, int64_t endMs) {
    std::vector<const LogRecord*> inside;
    for (const LogRecord& record : records)
        if (record.time >= beginMs - 1000 && record.time <= endMs + 1000) inside.push_back(&record);
    std::stable_sort(inside.begin(), inside.end(),
                     [](const LogRecord* a, const LogRecord* b) { return a->time < b->time; });
    DriveMotion motion;
    const LogRecord* previous = nullptr;
    for (const LogRecord* record : inside) {
        // For equal times only the earliest given record is kept, and changes are measured against
        // the last kept record.
        if (previous && previous->time == record->time) continue;
        motion.samples.push_back({.timeMs = record->time,
                                  .speedKmh = record->valid ? record->speed : -1.0f,
                                  .motionG = largestChange(*record, previous)});
        previous = record;
    }
    motion.parked = parkedStretches(motion.samples);
    return motion;
}

std::vector<std::string> logsMeeting(const std::vector<std::string>& logPaths, int64_t beginMs,
                                     int64_t endMs) {
    std::vector<std::pair<int64_t, std::string>> meeting;
    for (const std::string& path : logPaths) {
        const int64_t startMs = GetFileStartTime(path) * 1000;
        // A start of 0 or less is skipped. A log counts when it starts at or before endMs and its
        // start plus the longest span reaches beginMs.
        if (startMs <= 0 || startMs > endMs) continue;
        if (startMs + CInfoLogFile::kMaxSpanSeconds * 1000 < beginMs) continue;
        meeting.emplace_back(startMs, path);
    }
    // Pairs sort by start time, then by path for equal starts.
    std::sort(meeting.begin(), meeting.end());
    std::vector<std::string> paths;
    for (auto& [start, path] : meeting)
        paths.push_back(std::move(path));
    return paths;
}

}  // namespace dl
