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

// Runs of consecutive blocks, each with the block before it: a stretch is followed across
// block boundaries, and a hit is placed at the fix before it even in an earlier block.
std::vector<std::vector<int64_t>> runsOf(const std::vector<int64_t>& candidates) {
    std::vector<std::vector<int64_t>> runs;
    for (int64_t begin : candidates) {
        if (!runs.empty() && runs.back().back() >= begin - kBlockSeconds) {
            if (runs.back().back() != begin) runs.back().push_back(begin);
            continue;
        }
        runs.push_back({begin - kBlockSeconds, begin});
    }
    return runs;
}

bool inScope(const CardHit& hit, const LibraryScope& scope) {
    if (scope.fromMs && hit.timeMs < *scope.fromMs) return false;
    if (scope.toMs && hit.timeMs > *scope.toMs) return false;
    if (!scope.near) return true;
    return hit.hasPlace && distanceMeters(scope.near->latitude, scope.near->longitude, hit.latitude,
                                          hit.longitude) <= scope.near->radiusM;
}

void searchVehicle(LibraryStorage& storage, const LibraryVehicle& vehicle,
                   const CardSearchCriteria& criteria, const LibraryScope& scope,
                   std::vector<LibraryHit>& hits) {
    EntryLookup entryAt = [&](int64_t timeMs) { return storage.entryAt(vehicle.id, timeMs); };
    for (const std::vector<int64_t>& run :
         runsOf(storage.candidateBlocks(blockQueryOf(vehicle.id, criteria, scope)))) {
        std::vector<TelemetrySecond> seconds;
        for (int64_t begin : run) {
            std::vector<TelemetrySecond> block = storage.blockSeconds(vehicle.id, begin);
            seconds.insert(seconds.end(), block.begin(), block.end());
        }
        for (CardHit& hit : searchSeconds(seconds, criteria, entryAt))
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
