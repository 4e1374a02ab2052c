#pragma once
// Trips from the logs' telemetry: a trip is a stretch of driving (speed at least
// kMovingKmh) that ends at a stop, a stretch without driving longer than the set number of
// minutes (the recorder switched off counts as a stop). Seconds from several logs that follow
// each other make one trip. Each trip has its distance along the fixes, its top speed, and
// waypoints every few seconds.

#include <cstdint>
#include <optional>
#include <vector>

#include "cardsearch/TelemetrySecond.h"
#include "library/LibraryRecords.h"

namespace dl {

inline constexpr double kMovingKmh = 5;

struct TripOptions {
    int stopMinutes = 5;
    int waypointSeconds = 5;  // at most one waypoint per this many seconds

    int64_t stopMs() const { return int64_t(stopMinutes) * 60 * 1000; }
};

struct FoundTrip {
    Trip trip;
    std::vector<Waypoint> waypoints;
};

// The trips of seconds in time order.
std::vector<FoundTrip> findTrips(const std::vector<TelemetrySecond>& seconds,
                                 const TripOptions& options);

// Two trips as one: the first's id, the span of both, distances added.
Trip joinedTrip(const Trip& a, const Trip& b);

}  // namespace dl
