#pragma once
// Recorder time stamps and local-time conversions.

#include <cstdint>
#include <ctime>
#include <optional>

namespace dl {

// The recorder's time stamp: eight unsigned 16-bit fields, as stored on the card.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;

    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// Seconds since 1970 of a local time stamp (mktime with tm_isdst = -1); nullopt when
// the fields cannot be converted.
std::optional<int64_t> localSecondsFromSystemTime(const SYSTEMTIME& time);

// Local time stamp of seconds since 1970, with day of week and milliseconds set.
std::optional<SYSTEMTIME> systemTimeFromLocalSeconds(int64_t seconds, uint16_t milliseconds = 0);
// The same stamp in UTC.
std::optional<SYSTEMTIME> systemTimeFromUtcSeconds(int64_t seconds, uint16_t milliseconds = 0);

// Local time stamp of milliseconds since 1970.
std::optional<SYSTEMTIME> systemTimeFromLocalMillis(int64_t millis);

// The current local time.
SYSTEMTIME currentLocalTime();
int64_t currentLocalMillis();

// Offset of local time from UTC in minutes at the given moment (540 for UTC+9).
int localUtcOffsetMinutes(std::time_t at);

// True when the fields form a real calendar date and time of day (milliseconds < 1000).
bool isValidDateTime(const SYSTEMTIME& time);

}  // namespace dl
