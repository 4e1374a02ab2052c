/*
 * Reads fields, times, coordinates and numbers out of "$GPRMC" receiver sentences and "$TQDRL"
 * recorder sentences. NmeaField splits on ',' and '*' alike, so the checksum after '*' becomes the
 * last field; parsers take fields by index and read fixed-width digit pieces through fieldInt,
 * which yields 0 for missing text. Time readers repair or bound out-of-range values instead of
 * rejecting them, and hasValidChecksum checks the XOR checksum apart from parsing.
 */
#include "formats/NmeaFields.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "formats/RecorderTime.h"

namespace dl {
namespace {

constexpr std::string_view kZeroField = "000000";

// Position of the first ',' or '*' at or after start, or npos.
size_t findSeparator(std::string_view sentence, size_t start) {
    for (size_t pos = start; pos < sentence.size(); ++pos)
        if (sentence[pos] == ',' || sentence[pos] == '*') return pos;
    return std::string_view::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Characters [pos, pos + count) of text, clipped to its end.
std::string_view piece(std::string_view text, size_t pos, size_t count) {
    // A start past the end gives empty text, so short fields read as 0 instead of throwing from
    // substr.
    if (pos >= text.size()) return {};
    return text.substr(pos, count);
}

// A small unsigned number of a fixed-width piece; a negative reading counts as 0.
int pieceValue(std::string_view text, size_t pos, size_t count) {
    int value = fieldInt(piece(text, pos, count));
    return value < 0 ? 0 : value;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The date and time pieces shared by the "$TQDRL" readings.
struct DrlFields {
    int day = 0, month = 0, yy = 0, hour = 0, minute = 0, second = 0, millis = 0;
};

// Milliseconds are read from millisPos; a field with nothing there reads 0.
DrlFields drlFields(std::string_view date, std::string_view time, size_t millisPos) {
    DrlFields f;
    f.day = pieceValue(date, 0, 2);
    f.month = pieceValue(date, 2, 2);
    f.yy = pieceValue(date, 4, 2);
    f.hour = pieceValue(time, 0, 2);
    f.minute = pieceValue(time, 2, 2);
    f.second = pieceValue(time, 4, 2);
    f.millis = pieceValue(time, millisPos, 3);
    return f;
}

SYSTEMTIME toSystemTime(int year, const DrlFields& f) {
    SYSTEMTIME time;
    time.wYear = uint16_t(year);
    time.wMonth = uint16_t(f.month);
    time.wDay = uint16_t(f.day);
    time.wHour = uint16_t(f.hour);
    time.wMinute = uint16_t(f.minute);
    time.wSecond = uint16_t(f.second);
    time.wMilliseconds = uint16_t(f.millis);
    return time;
}

void repairDrlFields(int& year, DrlFields& f) {
    // 1970-01-01 counts as unset and becomes 2009-01-02; other bad dates fall back field by field
    // to day 1, month 1 and year 2009, and bad time fields to 0.
    if (year == 1970 && f.month == 1 && f.day == 1) {
        year = 2009;
        f.day = 2;
    } else {
        if (f.day < 1 || f.day > 31) f.day = 1;
        if (f.month < 1 || f.month > 12) f.month = 1;
        if (year < 2009 || year > 2090) year = 2009;
    }
    if (f.hour > 23) f.hour = 0;
    if (f.minute >= 60) f.minute = 0;
    if (f.second >= 60) f.second = 0;
    if (f.millis >= 1000) f.millis = 0;
}

// "ddmm.ffff" (or "dddmm.ffff" with three degree digits) with its hemisphere as decimal
// degrees: four digits of minute fraction are read; a leading '-' is skipped, and only the
// hemisphere named negative makes the value negative.
double coordinateOf(std::string_view text, std::string_view hemisphere, size_t degreeDigits,
                    std::string_view negativeHemisphere) {
    if (text.empty() || hemisphere.empty()) return 0;
    // A leading '-' shifts every piece; the fraction starts one character after the minutes, past
    // the '.'. Example: "3530.6000" with "S" gives 35 degrees, 30 minutes and 6000, which makes 36
    // seconds, so 35.51 and then -35.51.
    size_t shift = text.front() == '-' ? 1 : 0;
    int degrees = fieldInt(piece(text, shift, degreeDigits));
    int minutes = fieldInt(piece(text, shift + degreeDigits, 2));
    float seconds = float(fieldInt(piece(text, shift + degreeDigits + 3, 4))) * 60.0f / 10000.0f;
    double value = ((seconds / 60.0) + minutes) / 60.0 + degrees;
    return hemisphere == negativeHemisphere ? -value : value;
}

}  // namespace

std::string_view NmeaField(std::string_view sentence, int n) {
    if (n < 0) return {};
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        // Each of the first n separators is passed; the field runs to the next separator or the
        // end. Example: field 2 of "$GPRMC,123519,A*6A" is "A" and field 3 is "6A".
        size_t separator = findSeparator(sentence, start);
        if (separator == std::string_view::npos) return {};
        start = separator + 1;
    }
    size_t end = findSeparator(sentence, start);
    return sentence.substr(start, end == std::string_view::npos ? end : end - start);
}

SYSTEMTIME ParseRmcTime(std::string_view sentence) {
    std::string_view date = NmeaField(sentence, 9);
    std::string_view time = NmeaField(sentence, 1);
    // An all-zero date and time mean the receiver has no time yet.
    if (date == kZeroField && piece(time, 0, 6) == kZeroField) return SYSTEMTIME{};
    SYSTEMTIME stamp;
    // Day and month are raised to at least 1; the two-digit year always lands in 2000..2099.
    stamp.wDay = uint16_t(std::max(1, pieceValue(date, 0, 2)));
    stamp.wMonth = uint16_t(std::max(1, pieceValue(date, 2, 2)));
    stamp.wYear = uint16_t(2000 + pieceValue(date, 4, 2));
    stamp.wHour = uint16_t(pieceValue(time, 0, 2));
    stamp.wMinute = uint16_t(pieceValue(time, 2, 2));
    stamp.wSecond = uint16_t(pieceValue(time, 4, 2));
    size_t point = time.find('.');
    if (point != std::string_view::npos)
        stamp.wMilliseconds = uint16_t(pieceValue(time, point + 1, 3));
    // The stamp round-trips through local seconds; if either step fails, the fields come back as
    // read.
    std::optional<int64_t> seconds = localSecondsFromSystemTime(stamp);
    if (!seconds) return stamp;
    return systemTimeFromLocalSeconds(*seconds, stamp.wMilliseconds).value_or(stamp);
}

int64_t ParseDrlTime(std::string_view sentence) {
    std::string_view date = NmeaField(sentence, 7);
    std::string_view time = NmeaField(sentence, 6);
    // A field longer than six characters is read from its second character.
    if (date.size() > 6) date.remove_prefix(1);
    if (time.size() > 6) time.remove_prefix(1);
    if (date == kZeroField && time == kZeroField) return 0;
    DrlFields f = drlFields(date, time, 6);
    int year = 2000 + f.yy;
    // yy 70..99 become 1970..1999, then repairDrlFields moves every year before 2009 to 2009, so
    // yy 95 ends as 2009.
    if (year >= 2070) year = 1900 + f.yy;
    repairDrlFields(year, f);
    return TimeToMillis(toSystemTime(year, f));
}

double ParseLatitude(std::string_view sentence) {
    return coordinateOf(NmeaField(sentence, 3), NmeaField(sentence, 4), 2, "S");
}

double ParseLongitude(std::string_view sentence) {
    return coordinateOf(NmeaField(sentence, 5), NmeaField(sentence, 6), 3, "W");
}

bool IsValidDrlSentence(std::string_view sentence) {
    // Needs a '*' and fields 6 and 7 of exactly six characters; the checksum is not verified here.
    return sentence.find('*') != std::string_view::npos && NmeaField(sentence, 7).size() == 6 &&
           NmeaField(sentence, 6).size() == 6;
}

SYSTEMTIME DrlDateTime(std::string_view sentence) {
    // Unlike ParseDrlTime, nothing is trimmed or repaired beyond raising day and month to 1, and
    // the year is always 2000 + yy.
    DrlFields f = drlFields(NmeaField(sentence, 7), NmeaField(sentence, 6), 7);
    f.day = std::max(1, f.day);
    f.month = std::max(1, f.month);
    return toSystemTime(2000 + f.yy, f);
}

int64_t DrlMillis(std::string_view sentence) {
    if (NmeaField(sentence, 7) == kZeroField && NmeaField(sentence, 6) == kZeroField) return 0;
    return TimeToMillis(DrlDateTime(sentence));
}

int fieldInt(std::string_view text) {
    text = skipLeadingBlanks(text);
    bool negative = false;
    // One sign is accepted after blanks; digits run to the first non-digit, so "12.5" gives 12 and
    // empty text gives 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // The cap of INT_MAX + 1 keeps long long from overflowing; after negation it clamps to
        // INT_MAX or exactly INT_MIN.
        value = std::min<long long>(value * 10 + (c - '0'), 1LL + INT_MAX);
    }
    if (negative) value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double fieldDouble(std::string_view text) {
    text = skipLeadingBlanks(text);
    // from_chars rejects '+', so it is stripped by hand, and "+-" returns 0 rather than parsing as
    // negative.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return 0;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parse errors, out-of-range results, infinities and NaN give 0; trailing text is ignored.
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

bool endsWithChecksumField(std::string_view sentence) {
    size_t star = sentence.rfind('*');
    // The checksum must be exactly two hex digits that end the sentence.
    return star != std::string_view::npos && sentence.size() == star + 3 &&
           hexValue(sentence[star + 1]) >= 0 && hexValue(sentence[star + 2]) >= 0;
}

bool hasValidChecksum(std::string_view sentence) {
    if (!endsWithChecksumField(sentence)) return false;
    size_t star = sentence.size() - 3;
    int high = hexValue(sentence[star + 1]);
    int low = hexValue(sentence[star + 2]);
    // The XOR runs from after an optional '$' up to the '*', so the sentence name is included.
    // Example: "$A*41" sums 'A' = 0x41 and matches.
    size_t first = !sentence.empty() && sentence.front() == '$' ? 1 : 0;
    unsigned sum = 0;
    for (size_t i = first; i < star; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return sum == unsigned(high * 16 + low);
}

}  // namespace dl
