#pragma once
// The telemetry as a spreadsheet: RFC 4180 text in UTF-8 (fields with a comma, a quote or a
// line break quoted, quotes doubled, lines ending in CR LF), one header line and one row per
// log record or video frame. Times are ISO 8601 with the recorder zone's offset (without one
// when no log tells the zone); numbers use a decimal point whatever the locale; a value a
// source does not have is left empty. "event" names the event recording covering the row's
// second; "record_kind" is the log record's kind field or the frame's trigger field as
// recorded.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DisplayFormat.h"
#include "export/Telemetry.h"

namespace dl {

// time, latitude, longitude, speed_kmh, course_deg, accel_x_g, accel_y_g, accel_z_g, brake,
// turn_left, turn_right, emergency_light, gps_fix, event, record_kind; then speed_mph when
// the display's speeds are in mph (the SI columns stay where they are).
extern const std::vector<std::string> kCsvColumns;

// "2012-05-01T10:00:00.000+09:00": the recorder's clock reading with its zone;
// "2012-05-01T10:00:00.000" when the zone is unknown.
std::string isoLocalText(int64_t recorderMs, std::optional<int> zoneMinutes);

// A field as RFC 4180 writes it.
std::string csvField(const std::string& text);

// eventName: the name of an event kind (none: the kind's number).
std::string csvTable(const std::vector<TelemetryTrack>& tracks,
                     const std::function<std::string(int kind)>& eventName = {},
                     const DisplayFormat& format = {});

}  // namespace dl
