#pragma once
// Moments planted on the sample drive, for tests that look for them: a braking peak, a
// stretch over a speed, car signals switched on, the GPS fix lost, the car parked. Each changes
// what the video frames and the log records of its stretch carry; everything else stays the sample
// drive's.
//
//   DriveMoments moments;
//   moments.quietSignals = true;    // no background brake light
//   moments.list.push_back(DriveMoment::braking(makeLocalTime(2012, 5, 1, 10, 20, 41, 400),
//                                                1200, -0.8));
//   plantMoments(options, moments);  // the card's frames and logs carry them

#include <cstdint>
#include <vector>

#include "platform/SystemTime.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/RecordLayout.h"

namespace dl::samplecard {

struct DriveMoment {
    enum class Kind { Braking, Speeding, Signal, GpsDropout, Parked };
    Kind kind = Kind::Braking;
    int64_t startMs = 0;  // play milliseconds (local)
    int durationMs = 1000;
    double peakG = 0;        // braking: X acceleration at the middle of the stretch
    double speedKmh = 0;     // speeding: the speed held over the stretch
    uint8_t signalBits = 0;  // signal: car-signal bits on over the stretch

    // X acceleration rising to peakG at the middle of the stretch and falling back.
    static DriveMoment braking(const SYSTEMTIME& start, int durationMs, double peakG);
    static DriveMoment speeding(const SYSTEMTIME& start, int durationMs, double speedKmh);
    static DriveMoment signal(const SYSTEMTIME& start, int durationMs, uint8_t signalBits);
    static DriveMoment gpsDropout(const SYSTEMTIME& start, int durationMs);
    // Standing where the route is at start: no speed, the G-sensor at rest, no brake light.
    static DriveMoment parked(const SYSTEMTIME& start, int durationMs);

    bool covers(int64_t localMillis) const {
        return localMillis >= startMs && localMillis < startMs + durationMs;
    }
    // The moment a search should find: the middle for braking, else the start.
    int64_t peakMs() const { return kind == Kind::Braking ? startMs + durationMs / 2 : startMs; }
};

struct DriveMoments {
    std::vector<DriveMoment> list;
    bool quietSignals = false;  // drop the sample drive's brake light

    bool empty() const { return list.empty() && !quietSignals; }
    // What a frame or a log record of that moment carries.
    void applyToFrame(int64_t localMillis, VideoFrameFields& frame) const;
    void applyToLog(int64_t localMillis, LogSample& sample) const;
};

}  // namespace dl::samplecard
