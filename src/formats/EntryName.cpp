/*
 * Reads the entry number and start time out of file names laid out as a number, a comma, then date
 * and time fields at fixed positions. Each public function first strips folders and the extension
 * with fileTitleOf, then splitTitle cuts fixed-width text fields that callers join, convert or
 * group by.
 */
#include "formats/EntryName.h"

#include <cstdio>
#include <cstdlib>

namespace dl {
namespace {

struct TitleFields {
    std::string number, year, month, day, hour, minute, second;
};

std::string pieceOf(const std::string& title, long start, size_t count) {
    // Out-of-range starts give empty text and substr clips count, so a short title gives short or
    // empty fields.
    if (start < 0 || size_t(start) >= title.size()) return "";
    return title.substr(size_t(start), count);
}

TitleFields splitTitle(const std::string& title) {
    size_t comma = title.find(',');
    // No comma gives c = -1: the number is empty and the year is read from position 0. Example:
    // "12,2010.05.06.07.08.09" has c = 2, so the year starts at 3, month 8, day 11, hour 14,
    // minute 17, second 20.
    long c = comma == std::string::npos ? -1 : long(comma);
    TitleFields fields;
    fields.number = c < 0 ? "" : title.substr(0, size_t(c));
    fields.year = pieceOf(title, c + 1, 4);
    fields.month = pieceOf(title, c + 6, 2);
    fields.day = pieceOf(title, c + 9, 2);
    fields.hour = pieceOf(title, c + 12, 2);
    fields.minute = pieceOf(title, c + 15, 2);
    fields.second = pieceOf(title, c + 18, 2);
    return fields;
}

uint16_t fieldValue(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    // Non-numeric text reads as 0 through strtol, and so does anything outside 16 bits.
    return value < 0 || value > 65535 ? 0 : uint16_t(value);
}

}  // namespace

std::string fileTitleOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

double GetEntryNumber(const std::string& path) {
    return std::strtod(splitTitle(fileTitleOf(path)).number.c_str(), nullptr);
}

std::string GetEntryTimeText(const std::string& path) {
    TitleFields f = splitTitle(fileTitleOf(path));
    return f.year + "." + f.month + "." + f.day + " " + f.hour + ":" + f.minute + ":" + f.second;
}

SYSTEMTIME entryTimeFields(const std::string& path) {
    TitleFields f = splitTitle(fileTitleOf(path));
    SYSTEMTIME time;
    time.wYear = fieldValue(f.year);
    time.wMonth = fieldValue(f.month);
    time.wDay = fieldValue(f.day);
    time.wHour = fieldValue(f.hour);
    time.wMinute = fieldValue(f.minute);
    time.wSecond = fieldValue(f.second);
    // Compared as text, so only the exact zero-padded date triggers it.
    if (f.year == "1970" && f.month == "01" && f.day == "01") time.wDay = 2;
    return time;
}

int64_t GetFileStartTime(const std::string& path) {
    return localSecondsFromSystemTime(entryTimeFields(path)).value_or(0);
}

bool isHourBoundaryName(const std::string& path) {
    std::string title = fileTitleOf(path);
    // Example: "...07.00.05" ends in "00.05", whose first four characters match: minute 00, second
    // 00..09.
    return title.size() >= 5 && title.compare(title.size() - 5, 4, "00.0") == 0;
}

bool continuesRecording(int64_t previousEndSeconds, int64_t nextStartSeconds,
                        const std::string& nextPath) {
    int64_t gap = nextStartSeconds - previousEndSeconds;
    // A negative gap never continues; a gap of exactly 10 seconds still does.
    return gap >= 0 && gap <= kMaxGroupGapSeconds && !isHourBoundaryName(nextPath);
}

std::string entryNumberText(double number) {
    char text[512];
    std::snprintf(text, sizeof text, "%.0f", number);
    return text;
}

}  // namespace dl
