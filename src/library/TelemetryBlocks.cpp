/*
 * Groups a vehicle's telemetry seconds into fixed blocks and folds each block into a summary.
 * splitIntoBlocks keys seconds by blockStartOf. summariseBlock reduces one block to top
 * acceleration, top speed, the union of signal bits, a GPS-lost flag and the bounding box of its
 * fixes, which a search compares before reading the block.
 */
#include "library/TelemetryBlocks.h"

#include <algorithm>
#include <cstdlib>

namespace dl {
namespace {

// As the card-wide search compares them: hundredths of g and whole km/h, rounded.
int centiGOf(int milliG) {
    // The sign is dropped, so either direction counts; adding 5 before dividing rounds halves up:
    // 1234 gives 123, -1235 gives 124.
    return (std::abs(milliG) + 5) / 10;
}

void extendBox(TelemetryBlockSummary& summary, double latitude, double longitude) {
    // The first fix seeds all four bounds, so the box starts at that fix and not at whatever the
    // bounds held.
    if (!summary.hasPlace) {
        summary.hasPlace = true;
        summary.minLatitude = summary.maxLatitude = latitude;
        summary.minLongitude = summary.maxLongitude = longitude;
        return;
    }
    summary.minLatitude = std::min(summary.minLatitude, latitude);
    summary.maxLatitude = std::max(summary.maxLatitude, latitude);
    summary.minLongitude = std::min(summary.minLongitude, longitude);
    summary.maxLongitude = std::max(summary.maxLongitude, longitude);
}

}  // namespace

int64_t blockStartOf(int64_t second) {
    int64_t block = second / kBlockSeconds;
    // Integer division truncates toward zero, so negative seconds need one block less. If
    // kBlockSeconds were 60, second -1 gives -1 / 60 = 0 and -1 % 60 = -1, so the block becomes -1
    // and the start is -60, not 0.
    if (second % kBlockSeconds < 0) --block;
    return block * kBlockSeconds;
}

std::map<int64_t, std::vector<TelemetrySecond>> splitIntoBlocks(
    const std::vector<TelemetrySecond>& seconds) {
    std::map<int64_t, std::vector<TelemetrySecond>> blocks;
    // std::map orders the blocks by their start; inside a block, seconds keep their input order.
    for (const TelemetrySecond& second : seconds)
        blocks[blockStartOf(second.second)].push_back(second);
    return blocks;
}

TelemetryBlockSummary summariseBlock(const std::vector<TelemetrySecond>& seconds) {
    TelemetryBlockSummary summary;
    for (const TelemetrySecond& s : seconds) {
        summary.maxAccelCentiG =
            std::max({summary.maxAccelCentiG, centiGOf(s.accelXMilliG), centiGOf(s.accelYMilliG)});
        if (s.has(TelemetrySecond::kHasSpeed))
            summary.maxSpeedKmh = std::max(summary.maxSpeedKmh, (s.speedDeciKmh + 5) / 10);
        if (s.has(TelemetrySecond::kHasSignals)) summary.signalBits |= s.signalBits;
        // A second that reports both a fix and no fix counts as having a fix.
        if (s.has(TelemetrySecond::kHasNoFix) && !s.has(TelemetrySecond::kHasFix))
            summary.gpsLost = true;
        if (s.has(TelemetrySecond::kHasFix)) extendBox(summary, s.latitude, s.longitude);
    }
    return summary;
}

}  // namespace dl
