#pragma once
// Time conversions shared by the recording readers and by playback.

#include <cstdint>

#include "platform/SystemTime.h"

namespace dl {

// Play milliseconds of a recorder time stamp: the date and time as local time, in
// milliseconds since 1970, plus the milliseconds field. A stamp on 1 January 1970 (or
// earlier with month and day at most 1) counts as 1970-01-02 00:00:00; a stamp that
// cannot be converted gives the current time.
int64_t TimeToMillis(const SYSTEMTIME& time);

// The index files' rule: 1970-01-01 is stored as 1970-01-02.
SYSTEMTIME withoutFirstDayOf1970(SYSTEMTIME time);

// The index entries' date check: month 1-12, day 1-31, hour <= 23, minute and second
// <= 59, milliseconds <= 999.
bool isPlausibleEntryTime(const SYSTEMTIME& time);

}  // namespace dl
