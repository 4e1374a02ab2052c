/*
 * Converts between the recorder's SYSTEMTIME stamps and seconds or milliseconds since 1970 through
 * the C library's local-time and UTC routines. Both directions pass through std::tm:
 * localSecondsFromSystemTime fills one for mktime, while the stamp-producing functions fill one
 * with localtime_r or gmtime_r and copy it out through systemTimeFromFields. isValidDateTime
 * checks the fields alone, with no time-zone lookup.
 */
#include "platform/SystemTime.h"

#include <chrono>

namespace dl {

std::optional<int64_t> localSecondsFromSystemTime(const SYSTEMTIME& time) {
    std::tm fields{};
    fields.tm_year = int(time.wYear) - 1900;
    fields.tm_mon = int(time.wMonth) - 1;
    fields.tm_mday = time.wDay;
    fields.tm_hour = time.wHour;
    fields.tm_min = time.wMinute;
    fields.tm_sec = time.wSecond;
    // Minus one lets mktime decide whether daylight saving applies at that local time.
    fields.tm_isdst = -1;
    std::time_t seconds = std::mktime(&fields);
    if (seconds == std::time_t(-1)) return std::nullopt;
    return int64_t(seconds);
}

namespace {

std::optional<SYSTEMTIME> systemTimeFromFields(const std::tm& fields, uint16_t milliseconds) {
    // A year outside the 16-bit field's range cannot be stored, so the result is nullopt rather
    // than a wrapped value.
    if (fields.tm_year + 1900 < 0 || fields.tm_year + 1900 > 65535) return std::nullopt;
    SYSTEMTIME out;
    out.wYear = uint16_t(fields.tm_year + 1900);
    out.wMonth = uint16_t(fields.tm_mon + 1);
    out.wDayOfWeek = uint16_t(fields.tm_wday);
    out.wDay = uint16_t(fields.tm_mday);
    out.wHour = uint16_t(fields.tm_hour);
    out.wMinute = uint16_t(fields.tm_min);
    out.wSecond = uint16_t(fields.tm_sec);
    out.wMilliseconds = milliseconds;
    return out;
}

}  // namespace

std::optional<SYSTEMTIME> systemTimeFromLocalSeconds(int64_t seconds, uint16_t milliseconds) {
    std::time_t value = std::time_t(seconds);
    std::tm fields{};
    if (!localtime_r(&value, &fields)) return std::nullopt;
    return systemTimeFromFields(fields, milliseconds);
}

std::optional<SYSTEMTIME> systemTimeFromUtcSeconds(int64_t seconds, uint16_t milliseconds) {
    std::time_t value = std::time_t(seconds);
    std::tm fields{};
    if (!gmtime_r(&value, &fields)) return std::nullopt;
    return systemTimeFromFields(fields, milliseconds);
}

// Integer division truncates toward zero, so negative values are floored by hand: -1 ms gives
// seconds -1 and rest 999, one millisecond before 1970.
std::optional<SYSTEMTIME> systemTimeFromLocalMillis(int64_t millis) {
    int64_t seconds = millis / 1000;
    int64_t rest = millis % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return systemTimeFromLocalSeconds(seconds, uint16_t(rest));
}

int64_t currentLocalMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

SYSTEMTIME currentLocalTime() {
    // A failed conversion yields a default-constructed stamp instead of an error.
    return systemTimeFromLocalMillis(currentLocalMillis()).value_or(SYSTEMTIME{});
}

int localUtcOffsetMinutes(std::time_t at) {
    std::tm fields{};
    if (!localtime_r(&at, &fields)) return 0;
    // tm_gmtoff is in seconds east of UTC, so 32400 gives 540; a failed conversion reports 0.
    return int(fields.tm_gmtoff / 60);
}

bool isValidDateTime(const SYSTEMTIME& time) {
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1) return false;
    int year = time.wYear;
    // Gregorian rule: 2000 is a leap year and 1900 is not, so February 29 passes for 2000 and
    // fails for 1900.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = kDaysInMonth[time.wMonth - 1] + (time.wMonth == 2 && leap ? 1 : 0);
    return time.wDay <= days && time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 &&
           time.wMilliseconds < 1000;
}

}  // namespace dl
