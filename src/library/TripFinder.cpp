/*
 * Cuts time-ordered telemetry seconds into trips. findTrips walks the seconds, keeping the first
 * and last moving second of the open trip, and closes the trip when the gap between two moving
 * seconds exceeds the stop time. tripOver then measures each closed span over all seconds in it,
 * moving or not. joinedTrip merges two stored trips into one.
 */
#include "library/TripFinder.h"

#include <algorithm>

#include "library/GeoDistance.h"

namespace dl {
namespace {

// Faster than this between two fixes is a jump of the GPS, not driving.
constexpr double kMaxPlausibleKmh = 300;

bool isMoving(const TelemetrySecond& s) {
    // Speed is in tenths of km/h, so 5 km/h compares against 50.
    return s.has(TelemetrySecond::kHasSpeed) && s.speedDeciKmh >= kMovingKmh * 10;
}

double speedKmhOf(const TelemetrySecond& s) {
    return s.speedDeciKmh / 10.0;
}

// The trip over seconds[first..last]: its distance along the fixes, top speed, waypoints.
FoundTrip tripOver(const std::vector<TelemetrySecond>& seconds, size_t first, size_t last,
                   const TripOptions& options) {
    FoundTrip found;
    Trip& trip = found.trip;
    trip.beginMs = seconds[first].second * 1000;
    // +999 makes the trip end at the close of its last second.
    trip.endMs = seconds[last].second * 1000 + 999;
    const TelemetrySecond* previousFix = nullptr;
    for (size_t i = first; i <= last; ++i) {
        const TelemetrySecond& s = seconds[i];
        if (s.has(TelemetrySecond::kHasSpeed))
            trip.topSpeedKmh = std::max(trip.topSpeedKmh, speedKmhOf(s));
        if (!s.has(TelemetrySecond::kHasFix)) continue;
        if (previousFix) {
            double metres = distanceMeters(previousFix->latitude, previousFix->longitude,
                                           s.latitude, s.longitude);
            double hours = double(s.second - previousFix->second) / 3600.0;
            // A leg counts only at a plausible speed: 1000 m in 10 s is 1 km against 300 * 10/3600
            // ≈ 0.83 km, so it is dropped. Two fixes in the same second give zero hours, which
            // drops any nonzero leg. The previous fix advances either way.
            if (metres / 1000.0 <= kMaxPlausibleKmh * hours) trip.distanceM += metres;
        }
        previousFix = &s;
        // A waypoint is due at the first fix and then once waypointSeconds have passed since the
        // last one kept. The last second is added too when it has a fix, so the route reaches the
        // trip's end.
        bool due = found.waypoints.empty() || s.second * 1000 - found.waypoints.back().timeMs >=
                                                  options.waypointSeconds * 1000;
        if (due || i == last)
            found.waypoints.push_back({s.second * 1000, s.latitude, s.longitude, speedKmhOf(s)});
    }
    return found;
}

}  // namespace

std::vector<FoundTrip> findTrips(const std::vector<TelemetrySecond>& seconds,
                                 const TripOptions& options) {
    std::vector<FoundTrip> trips;
    std::optional<size_t> first, last;  // the moving seconds of the open trip
    // A trip is recorded only when one is open; last is always set whenever first is.
    auto close = [&] {
        if (first) trips.push_back(tripOver(seconds, *first, *last, options));
        first.reset();
    };
    for (size_t i = 0; i < seconds.size(); ++i) {
        if (!isMoving(seconds[i])) continue;
        // The gap runs from the last moving second, so stopped seconds and missing seconds both
        // count. With 5 stop minutes, moving seconds 1000 and 1301 lie 301000 ms apart, more than
        // 300000, so a new trip starts at 1301.
        if (first && (seconds[i].second - seconds[*last].second) * 1000 > options.stopMs()) close();
        if (!first) first = i;
        last = i;
    }
    // Closes the trip still open after the last second.
    close();
    return trips;
}

Trip joinedTrip(const Trip& a, const Trip& b) {
    // Copying a keeps its id and every field not recomputed below; events are summed.
    Trip joined = a;
    joined.beginMs = std::min(a.beginMs, b.beginMs);
    joined.endMs = std::max(a.endMs, b.endMs);
    joined.distanceM = a.distanceM + b.distanceM;
    joined.topSpeedKmh = std::max(a.topSpeedKmh, b.topSpeedKmh);
    joined.events = a.events + b.events;
    return joined;
}

}  // namespace dl
