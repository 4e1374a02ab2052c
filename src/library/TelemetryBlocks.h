#pragma once
// A vehicle's telemetry kept in blocks of kBlockSeconds: the seconds of each block, and a
// summary of what a search could find in it, so that a search reads only the blocks that
// may hold a hit.

#include <cstdint>
#include <map>
#include <vector>

#include "cardsearch/TelemetrySecond.h"
#include "library/LibraryRecords.h"

namespace dl {

// The first second of the block that holds a second.
int64_t blockStartOf(int64_t second);

// Seconds in time order, by the block they fall in.
std::map<int64_t, std::vector<TelemetrySecond>> splitIntoBlocks(
    const std::vector<TelemetrySecond>& seconds);

TelemetryBlockSummary summariseBlock(const std::vector<TelemetrySecond>& seconds);

}  // namespace dl
