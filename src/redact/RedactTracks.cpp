/*
 * Box overlap and the text form of play times used by redaction tracks: times are written and read
 * as local date and time with milliseconds.
 */
#include "redact/RedactTracks.h"

#include <algorithm>
#include <cstdio>

#include "platform/SystemTime.h"

namespace dl {

double overlapOf(const RedactBox& a, const RedactBox& b) {
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return 0;
    // Held in 64 bits so x + width cannot overflow. E.g. {0,0,10,10} and {5,0,10,10} share 50 of
    // 150 pixels, giving 0.33.
    int64_t left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    int64_t top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return 0;
    double shared = double(right - left) * double(bottom - top);
    double all = double(a.width) * a.height + double(b.width) * b.height - shared;
    return shared / all;
}

std::string redactTimeText(int64_t timeMs) {
    // Rounds toward minus infinity so the millisecond part stays in 0..999: -1500 gives -2 s and
    // 500 ms.
    int64_t seconds = timeMs >= 0 ? timeMs / 1000 : -((-timeMs + 999) / 1000);
    auto time = systemTimeFromLocalSeconds(seconds, uint16_t(timeMs - seconds * 1000));
    // Empty text when the seconds cannot be turned into a date.
    if (!time) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%04u.%02u.%02u %02u:%02u:%02u.%03u", time->wYear,
                  time->wMonth, time->wDay, time->wHour, time->wMinute, time->wSecond,
                  time->wMilliseconds);
    return text;
}

std::optional<int64_t> parseRedactTime(const std::string& text) {
    // Exactly "YYYY.MM.DD hh:mm:ss.mmm": digits where the pattern has 9.
    static const char kPattern[] = "9999.99.99 99:99:99.999";
    // After the pattern check, stoi below sees only digits and cannot throw; ranges such as month
    // 13 are left to isValidDateTime.
    if (text.size() != sizeof kPattern - 1) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == '9' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    auto number = [&text](size_t at, size_t digits) {
        return uint16_t(std::stoi(text.substr(at, digits)));
    };
    SYSTEMTIME time;
    time.wYear = number(0, 4);
    time.wMonth = number(5, 2);
    time.wDay = number(8, 2);
    time.wHour = number(11, 2);
    time.wMinute = number(14, 2);
    time.wSecond = number(17, 2);
    time.wMilliseconds = number(20, 3);
    if (!isValidDateTime(time)) return std::nullopt;
    auto seconds = localSecondsFromSystemTime(time);
    if (!seconds) return std::nullopt;
    return *seconds * 1000 + time.wMilliseconds;
}

}  // namespace dl
