#pragma once
// GPX 1.1, what every GPS tool reads: a track per source (log or recording) of the points
// with a fix, with their UTC time, elevation and, in Garmin's track-point extension, speed
// and course; and a waypoint where each event starts. Numbers are written with a decimal
// point whatever the locale.

#include <functional>
#include <string>
#include <vector>

#include "export/Telemetry.h"

namespace dl {

struct GpxOptions {
    // Recordings carry a position per frame: one point per second is kept.
    bool onePointPerSecond = false;
    std::string description;  // of the whole file (metadata)
    // The name of an event kind (the language table's); none: the kind's number.
    std::function<std::string(int kind)> eventName;
};

// "2012-05-01T01:00:00Z", with ".250" before the Z when there are milliseconds.
std::string isoUtcText(int64_t utcMs);

std::string gpxDocument(const std::vector<TelemetryTrack>& tracks, const GpxOptions& options);

// The number of track points and waypoints gpxDocument writes.
struct GpxCounts {
    int points = 0;
    int waypoints = 0;
};
GpxCounts gpxCounts(const std::vector<TelemetryTrack>& tracks, const GpxOptions& options);

}  // namespace dl
