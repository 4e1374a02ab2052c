#include "library/LibraryRemoval.h"

#include <algorithm>
#include <set>

#include "cardsearch/SourceTelemetry.h"
#include "library/TelemetryBlocks.h"

namespace dl {
namespace {

using Stretches = std::vector<CoverageSpan>;

// The stretches the files cover, joined where they meet (within kCoverageJoinMs).
Stretches coveredBy(const std::vector<LibraryFile>& files) {
    Stretches spans;
    for (const LibraryFile& file : files)
        spans.push_back({file.beginMs, file.endMs});
    std::sort(spans.begin(), spans.end(),
              [](const CoverageSpan& a, const CoverageSpan& b) { return a.beginMs < b.beginMs; });
    Stretches joined;
    for (const CoverageSpan& span : spans) {
        if (!joined.empty() && span.beginMs - joined.back().endMs <= kCoverageJoinMs)
            joined.back().endMs = std::max(joined.back().endMs, span.endMs);
        else
            joined.push_back(span);
    }
    return joined;
}

// The parts of a stretch that no file of the vehicle covers any more.
Stretches uncovered(LibraryStorage& storage, int64_t vehicleId, const CoverageSpan& span) {
    Stretches left;
    int64_t from = span.beginMs;
    for (const CoverageSpan& kept :
         coveredBy(storage.filesBetween(vehicleId, span.beginMs, span.endMs))) {
        if (kept.beginMs > from) left.push_back({from, std::min(kept.beginMs, span.endMs)});
        from = std::max(from, kept.endMs);
    }
    if (from < span.endMs) left.push_back({from, span.endMs});
    return left;
}

bool within(const Stretches& stretches, int64_t fromMs, int64_t toMs) {
    return std::any_of(stretches.begin(), stretches.end(), [&](const CoverageSpan& span) {
        return span.beginMs <= fromMs && toMs <= span.endMs;
    });
}

// Drops the telemetry seconds inside the stretches (blocks left empty go).
void forgetTelemetry(LibraryStorage& storage, int64_t vehicleId, const Stretches& stretches) {
    std::set<int64_t> blocks;
    for (const CoverageSpan& span : stretches)
        for (int64_t block = blockStartOf(span.beginMs / 1000); block <= span.endMs / 1000;
             block += kBlockSeconds)
            blocks.insert(block);
    for (int64_t block : blocks) {
        std::vector<TelemetrySecond> seconds = storage.blockSeconds(vehicleId, block);
        size_t before = seconds.size();
        std::erase_if(seconds, [&](const TelemetrySecond& s) {
            return within(stretches, s.second * 1000, s.second * 1000);
        });
        if (seconds.size() == before) continue;
        if (seconds.empty())
            storage.removeBlock(vehicleId, block);
        else
            storage.putBlock(vehicleId, block, seconds, summariseBlock(seconds));
    }
}

// Removes the trips that lie wholly inside the stretches; how many.
int forgetTrips(LibraryStorage& storage, int64_t vehicleId, const Stretches& stretches) {
    int removed = 0;
    for (const CoverageSpan& span : stretches)
        for (const Trip& trip : storage.tripsOverlapping(vehicleId, span.beginMs, span.endMs))
            if (within(stretches, trip.beginMs, trip.endMs)) {
                storage.removeTrip(trip.id);
                ++removed;
            }
    return removed;
}

}  // namespace

std::optional<RemovalResult> removeTripFromLibrary(LibraryStorage& storage, int64_t tripId) {
    std::optional<Trip> trip = storage.findTrip(tripId);
    if (!trip) return std::nullopt;
    RemovalResult result;
    result.vehicle = trip->vehicle;
    std::vector<LibraryFile> removed;
    for (const LibraryFile& file :
         storage.filesBetween(trip->vehicleId, trip->beginMs, trip->endMs))
        if (storage.tripsOverlapping(trip->vehicleId, file.beginMs, file.endMs).size() == 1) {
            storage.removeFile(file.sha256);
            removed.push_back(file);
        }
    result.files = int(removed.size());
    Stretches gone = {{trip->beginMs, trip->endMs}};
    for (const CoverageSpan& span : coveredBy(removed))
        for (const CoverageSpan& part : uncovered(storage, trip->vehicleId, span))
            gone.push_back(part);
    forgetTelemetry(storage, trip->vehicleId, gone);
    storage.removeTrip(tripId);
    result.trips = 1;
    return result;
}

std::optional<RemovalResult> removeImportFromLibrary(LibraryStorage& storage, int64_t importId) {
    std::optional<LibraryImport> import = storage.findImport(importId);
    if (!import) return std::nullopt;
    RemovalResult result;
    result.vehicle = import->vehicle;
    std::vector<LibraryFile> files = storage.removeImport(importId);
    result.files = int(files.size());
    Stretches gone;
    for (const CoverageSpan& span : coveredBy(files))
        for (const CoverageSpan& part : uncovered(storage, import->vehicleId, span))
            gone.push_back(part);
    forgetTelemetry(storage, import->vehicleId, gone);
    result.trips = forgetTrips(storage, import->vehicleId, gone);
    return result;
}

}  // namespace dl
