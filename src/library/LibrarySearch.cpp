#include "library/LibrarySearch.h"

#include <algorithm>

#include "library/GeoDistance.h"
#include "library/TelemetryBlocks.h"

namespace dl {
namespace {

int64_t secondOfMs(int64_t timeMs) {
    return secondOf(timeMs);
}

BlockQuery blockQueryOf(int64_t vehicleId, const CardSearchCriteria& criteria,
                        const LibraryScope& scope) {
    BlockQuery query;
    query.vehicleId = vehicleId;
    query.criteria = criteria;
    if (scope.fromMs) query.fromSecond = secondOfMs(*scope.fromMs);
    if (scope.toMs) query.toSecond = secondOfMs(*scope.toMs);
    if (scope.near) {
        GeoBox box = boxAround(scope.near->latitude, scope.near->longitude, scope.near->radiusM);
        TelemetryBlockSummary summary;
        summary.hasPlace = true;
        summary.minLatitude = box.minLatitude;
        summary.maxLatitude = box.maxLatitude;
        summary.minLongitude = box.minLongitude;
        summary.maxLongitude = box.maxLongitude;
        query.box = summary;
    }
    return query;
}

// Blocks that follow each other, searched as one run of seconds: a stretch is followed across
// block boundaries.
struct BlockRun {
    int64_t beginSecond = 0;
    int64_t endSecond = 0;  // past the last block
    std::vector<TelemetrySecond> seconds;
};

std::vector<BlockRun> runsOf(std::vector<TelemetryBlock> blocks) {
    std::vector<BlockRun> runs;
    for (TelemetryBlock& block : blocks) {
        if (runs.empty() || runs.back().endSecond != block.beginSecond)
            runs.push_back({block.beginSecond, block.beginSecond, {}});
        BlockRun& run = runs.back();
        run.endSecond = block.beginSecond + kBlockSeconds;
        run.seconds.insert(run.seconds.end(), block.seconds.begin(), block.seconds.end());
    }
    return runs;
}

// The recording (else log) that holds a moment, preferred as the card-wide search prefers
// it: an event before a normal recording, a lower camera before a higher one, then a log.
class RecordingLookup {
  public:
    // files: by their beginning.
    explicit RecordingLookup(std::vector<LibraryFile> files) : files_(std::move(files)) {}

    std::optional<CoveringEntry> entryAt(int64_t timeMs) const {
        const LibraryFile* best = nullptr;
        auto after =
            std::upper_bound(files_.begin(), files_.end(), timeMs,
                             [](int64_t t, const LibraryFile& file) { return t < file.beginMs; });
        for (auto file = after; file != files_.begin();) {
            --file;
            if (file->beginMs < timeMs - kMaxRecordingSpanMs) break;
            if (timeMs <= file->endMs && (!best || rank(*file) < rank(*best))) best = &*file;
        }
        if (!best) return std::nullopt;
        return best->entry();
    }

  private:
    static int rank(const LibraryFile& file) {
        if (file.kind == SourceKind::Log) return 100;
        return (file.event ? 0 : 10) + file.channel;
    }
    std::vector<LibraryFile> files_;
};

bool inScope(const CardHit& hit, const LibraryScope& scope) {
    if (scope.fromMs && hit.timeMs < *scope.fromMs) return false;
    if (scope.toMs && hit.timeMs > *scope.toMs) return false;
    if (!scope.near) return true;
    return hit.hasPlace && distanceMeters(scope.near->latitude, scope.near->longitude, hit.latitude,
                                          hit.longitude) <= scope.near->radiusM;
}

// A hit that the seconds before its run could change: one at the run's first seconds (a
// stretch reaching back, the GPS lost from the start) or one without a place in the run.
bool needsEarlierSeconds(const CardHit& hit, const BlockRun& run) {
    return !hit.hasPlace || hit.beginMs < (run.beginSecond + kBridgeSeconds + 1) * 1000;
}

void searchVehicle(LibraryStorage& storage, const LibraryVehicle& vehicle,
                   const CardSearchCriteria& criteria, const LibraryScope& scope,
                   std::vector<LibraryHit>& hits) {
    std::vector<BlockRun> runs =
        runsOf(storage.candidateBlocks(blockQueryOf(vehicle.id, criteria, scope)));
    std::vector<std::pair<int64_t, int64_t>> stretches;
    for (const BlockRun& run : runs)
        stretches.emplace_back((run.beginSecond - kBlockSeconds) * 1000, run.endSecond * 1000);
    // The files near every run, read at once for the vehicle.
    RecordingLookup lookup(storage.recordingsAround(vehicle.id, stretches));
    EntryLookup entryAt = [&](int64_t timeMs) { return lookup.entryAt(timeMs); };
    for (BlockRun& run : runs) {
        std::vector<CardHit> found = searchSeconds(run.seconds, criteria, entryAt);
        if (std::any_of(found.begin(), found.end(),
                        [&](const CardHit& hit) { return needsEarlierSeconds(hit, run); })) {
            std::vector<TelemetrySecond> earlier =
                storage.blockSeconds(vehicle.id, run.beginSecond - kBlockSeconds);
            run.seconds.insert(run.seconds.begin(), earlier.begin(), earlier.end());
            found = searchSeconds(run.seconds, criteria, entryAt);
        }
        for (CardHit& hit : found)
            if (inScope(hit, scope)) hits.push_back({vehicle.name, std::move(hit)});
    }
}

}  // namespace

std::vector<LibraryHit> searchLibrary(LibraryStorage& storage, const CardSearchCriteria& criteria,
                                      const LibraryScope& scope) {
    std::vector<LibraryHit> hits;
    for (const LibraryVehicle& vehicle : storage.vehicles(false))
        if (!scope.vehicle || *scope.vehicle == vehicle.name)
            searchVehicle(storage, vehicle, criteria, scope, hits);
    std::stable_sort(hits.begin(), hits.end(), [](const LibraryHit& a, const LibraryHit& b) {
        return a.hit.timeMs != b.hit.timeMs ? a.hit.timeMs < b.hit.timeMs : a.vehicle < b.vehicle;
    });
    return hits;
}

}  // namespace dl
