#pragma once
// The recorder's clock against GPS. A log's "$GPRMC" sentences carry the receiver's UTC and
// its "$TQDRL" sentences the recorder's own clock, set by hand: offset = recorder time − UTC
// (the median over the records with a fix); the time zone is the offset rounded to the
// nearest quarter hour, and the rest is the recorder clock's error.

#include <cstdint>
#include <span>
#include <string>

#include "formats/CInfoLogFile.h"
#include "platform/SystemTime.h"

namespace dl {

struct LogClock {
    bool measured = false;  // some record has a fix with its UTC time
    int samples = 0;        // records measured
    int64_t offsetMs = 0;   // recorder time − UTC
    int zoneMinutes = 0;    // the offset rounded to the nearest 15 minutes (330 for UTC+5:30)
    int64_t errorMs = 0;    // offset − zone: positive when the recorder clock is ahead

    // The zone as "+09:00" / "-03:30".
    static std::string zoneText(int zoneMinutes);
};

// Milliseconds since 1970 of a stamp's calendar fields read as UTC (no zone applied).
int64_t fieldsAsUtcMs(const SYSTEMTIME& time);
// The recorder's clock reading of a record in the same terms: its fields read as UTC.
int64_t recorderFieldsMs(const LogRecord& record);
// The receiver's UTC time of a record; 0 when it has none (no fix, or no "$GPRMC" time).
int64_t gpsUtcMs(const LogRecord& record);

LogClock measureLogClock(std::span<const LogRecord> records);

// The recorder clock's error is worth a warning: more than 2 s either way.
inline bool clockNeedsWarning(const LogClock& clock) {
    return clock.measured && (clock.errorMs > 2000 || clock.errorMs < -2000);
}

// "zone UTC+09:00, clock error +75.000 s (over 2 s)", or "no GPS time" when unmeasured.
std::string clockCheckText(const LogClock& clock);

}  // namespace dl
