#pragma once
// One second of a card's telemetry in summary: the strongest horizontal acceleration on
// each axis, the top speed, the car signals seen on and the GPS fix, each with the
// millisecond it happened at. Searches over any threshold need only these summaries, so a
// card is read once and its summaries are kept (TelemetryCache).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/FrameInfo.h"

namespace dl {

// One video frame or log record as the search sees it.
struct TelemetrySample {
    int64_t timeMs = 0;  // play milliseconds (local time)
    int16_t accelXMilliG = 0;
    int16_t accelYMilliG = 0;
    bool hasSpeed = false;
    float speedKmh = 0;
    bool hasSignals = false;  // logs carry no car signals
    uint8_t signalBits = 0;
    bool gpsFix = false;
    double latitude = 0;  // decimal degrees, with a fix
    double longitude = 0;
};

struct TelemetrySecond {
    enum Flags : uint8_t { kHasSpeed = 1, kHasSignals = 2, kHasFix = 4, kHasNoFix = 8 };

    int64_t second = 0;        // local seconds since 1970
    int16_t accelXMilliG = 0;  // the X value of largest magnitude in this second
    uint16_t accelXAtMs = 0;   // its millisecond within the second
    int16_t accelYMilliG = 0;
    uint16_t accelYAtMs = 0;
    uint16_t speedDeciKmh = 0;  // top speed, tenths of km/h
    uint16_t speedAtMs = 0;
    uint8_t flags = 0;
    uint8_t signalBits = 0;                                // signals seen on
    std::array<uint16_t, kCarSignalCount> signalOnAtMs{};  // first moment each was on
    uint16_t noFixAtMs = 0;                                // first sample without a fix
    float latitude = 0;                                    // the first fix of the second (kHasFix)
    float longitude = 0;

    bool has(Flags flag) const { return (flags & flag) != 0; }
    int64_t timeMsAt(uint16_t millisecond) const { return second * 1000 + millisecond; }

    // Takes in a sample of this second.
    void add(const TelemetrySample& sample);
    // Takes in the summary of the same second from another file.
    void merge(const TelemetrySecond& other);
};

// The second a play time falls in (rounded down, also before 1970).
int64_t secondOf(int64_t timeMs);

// One summary per second that holds a sample, in time order; samples in any order.
std::vector<TelemetrySecond> summariseSeconds(std::vector<TelemetrySample> samples);

// The summaries of many files merged into one per second, in time order.
std::vector<TelemetrySecond> mergeSeconds(
    const std::vector<std::span<const TelemetrySecond>>& lists);

}  // namespace dl
