/*
 * Converts recorder time stamps to local milliseconds and checks index entry times.
 */
#include "formats/RecorderTime.h"

namespace dl {

int64_t TimeToMillis(const SYSTEMTIME& time) {
    SYSTEMTIME local = time;
    // Any stamp no later than 1 January of 1970 or before is moved to 1970-01-02 midnight while
    // keeping its milliseconds. For example, 1970-01-01 08:00:00.250 becomes 1970-01-02 00:00:00
    // plus 250 ms.
    if (local.wYear <= 1970 && local.wMonth <= 1 && local.wDay <= 1) {
        local.wYear = 1970;
        local.wMonth = 1;
        local.wDay = 2;
        local.wHour = local.wMinute = local.wSecond = 0;
    }
    std::optional<int64_t> seconds = localSecondsFromSystemTime(local);
    if (!seconds) return currentLocalMillis();
    return *seconds * 1000 + local.wMilliseconds;
}

SYSTEMTIME withoutFirstDayOf1970(SYSTEMTIME time) {
    if (time.wYear == 1970 && time.wMonth == 1 && time.wDay == 1) time.wDay = 2;
    return time;
}

bool isPlausibleEntryTime(const SYSTEMTIME& time) {
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59 &&
           time.wMilliseconds <= 999;
}

}  // namespace dl
