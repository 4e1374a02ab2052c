#pragma once
// The recorder's clock against GPS. A log's "$GPRMC" sentences carry the receiver's UTC and
// its "$TQDRL" sentences the recorder's own clock, set by hand: offset = recorder time − UTC
// (the median over the records with a fix); the time zone is the offset rounded to the
// nearest quarter hour, and the rest is the recorder clock's error.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The one correction applied to every recorder time shown or exported while the viewer
// shows GPS-corrected times: the recorder clock's error, measured on the log that covers
// what is shown, is taken off (never the zone). Without such a log, or without a GPS fix
// in it, nothing is corrected and the note says so. Stored files are never changed.
struct TimeCorrection {
    bool wanted = false;    // the viewer shows GPS-corrected times
    bool measured = false;  // the covering log gave the clock's error
    int64_t errorMs = 0;    // the recorder clock's error (positive: ahead)
    std::string logName;    // the log it was measured on; empty when none covers

    // The correction of a log measured as clock (logName its file name).
    static TimeCorrection of(bool wanted, const LogClock& clock, std::string logName);

    bool applied() const { return wanted && measured; }
    // A time in milliseconds (play milliseconds or fields read as UTC) as shown.
    int64_t apply(int64_t recorderMs) const {
        return applied() ? recorderMs - errorMs : recorderMs;
    }
    // A recorder time stamp as shown (the day of week follows the date).
    SYSTEMTIME apply(const SYSTEMTIME& time) const;
    // "GPS-corrected times: recorder clock error +37.000 s taken off (log NAME)",
    // "Uncorrected times: no GPS time in NAME" / "...: no log covers this recording";
    // empty while the setting is off.
    std::string note() const;
};

// The recorder's zone as the log covering a recording measured it.
struct RecorderZone {
    std::optional<int> minutes;  // none: no log covers the recording, or it has no GPS time
    std::string logName;         // the covering log; empty when none

    static RecorderZone of(const LogClock& clock, std::string logName);
    // "Zone unknown: no log covers this recording; ..." / "Zone unknown: no GPS time in
    // NAME; ..."; empty when the zone is known.
    std::string note() const;
};

// The correction of a log's own times by the error measured on it.
TimeCorrection correctionOfLog(const CInfoLogFile& log, bool wanted);

// An export's description with the notes of its corrections added, one a line, each once.
std::string withTimeNotes(std::string description, const std::vector<TimeCorrection>& corrections);

}  // namespace dl
