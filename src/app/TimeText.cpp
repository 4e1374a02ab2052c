/*
 * Turns play milliseconds and time stamps into zero-padded date and time text.
 */
#include "app/TimeText.h"

#include <cstdio>

namespace dl {

SYSTEMTIME stampOf(int64_t timeMs) {
    return systemTimeFromLocalMillis(timeMs).value_or(SYSTEMTIME{});
}

std::string stampText(const SYSTEMTIME& t) {
    char text[64];
    // The precision on %d pads with zeros, so month 3 prints as 03.
    snprintf(text, sizeof text, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond);
    return text;
}

std::string stampText(int64_t timeMs) {
    return stampText(stampOf(timeMs));
}

}  // namespace dl
