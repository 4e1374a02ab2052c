#pragma once
// Speed and G-sensor motion along a drive, one value per log record (about one a second),
// read from the GPS/sensor logs that cover it, and the parked stretches found in them: runs
// of at least a minute without speed and without a G event. The seek bar draws the motion;
// the play clock can play through the parked stretches fast.
//
//   DriveMotion motion = driveMotionOf(records, drive.beginMs(), drive.endMs());
//   for (const TimeSpan& parked : motion.parked) ...

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/CInfoLogFile.h"

namespace dl {

// A stretch of play milliseconds, [beginMs, endMs].
struct TimeSpan {
    int64_t beginMs = 0;
    int64_t endMs = 0;
    int64_t lengthMs() const { return endMs - beginMs; }
    bool contains(int64_t ms) const { return ms >= beginMs && ms < endMs; }
};

struct MotionSample {
    int64_t timeMs = 0;
    float speedKmh = -1;  // -1: no GPS fix
    float motionG = 0;    // the largest change of an axis since the previous record, in g
    bool still() const;   // no speed and no G event
};

struct DriveMotion {
    std::vector<MotionSample> samples;  // by time
    std::vector<TimeSpan> parked;       // the stretches to play through, by time
    bool empty() const { return samples.empty(); }
};

// A change of this many g between two records is a G event.
inline constexpr float kGEventG = 0.08f;
// A still run must last this long to count as parked.
inline constexpr int64_t kMinParkedMs = 60000;
// The seconds at either end of a still run that still play at the chosen speed, so that the
// car stopping and starting again is seen.
inline constexpr int64_t kParkedMarginMs = 2000;
// Records further apart than this break a still run (the log has a hole there).
inline constexpr int64_t kMaxRecordGapMs = 2500;

// The motion of [beginMs, endMs] from log records in time order (several logs' records may
// be given one after the other).
DriveMotion driveMotionOf(std::span<const LogRecord> records, int64_t beginMs, int64_t endMs);
// The parked stretches of samples in time order.
std::vector<TimeSpan> parkedStretches(std::span<const MotionSample> samples);
// The card's logs whose span (their name's time and at most an hour after) meets [beginMs,
// endMs], by start time.
std::vector<std::string> logsMeeting(const std::vector<std::string>& logPaths, int64_t beginMs,
                                     int64_t endMs);

}  // namespace dl
