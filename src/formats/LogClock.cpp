/*
 * Measures the recorder's clock against GPS time and splits the difference into a quarter-hour
 * zone plus a residual error. For each log record with a fix, measureLogClock compares the
 * recorder's wall-clock fields with GPS UTC, both counted as fields read as UTC milliseconds, and
 * takes the median. TimeCorrection subtracts that error from shown times and RecorderZone keeps
 * the zone; both write notes that withTimeNotes appends to export descriptions.
 */
#include "formats/LogClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/CFormat.h"
#include "platform/FileSearch.h"

namespace dl {

namespace {

constexpr int64_t kDayMs = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Counting years from March puts the leap day last; an era is 400 years of 146097 days, and
    // 719468 shifts the count to 1970-01-01. Example: 1970-01-01 gives era 4, yearOfEra 369,
    // dayOfYear 306, dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + int64_t(dayOfEra) - 719468;
}

}  // namespace

std::string LogClock::zoneText(int zoneMinutes) {
    int magnitude = std::abs(zoneMinutes);
    // Example: -210 gives "-03:30".
    return formatC("%c%.2d:%.2d", zoneMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

int64_t fieldsAsUtcMs(const SYSTEMTIME& t) {
    int64_t days = daysFromCivil(t.wYear, t.wMonth, t.wDay);
    return days * kDayMs + ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000LL + t.wMilliseconds;
}

int64_t recorderFieldsMs(const LogRecord& record) {
    int64_t seconds = record.time / 1000;
    // Adding the local offset at that second turns record.time into the recorder's wall-clock
    // fields counted as UTC, comparable with fieldsAsUtcMs.
    return record.time + int64_t(localUtcOffsetMinutes(std::time_t(seconds))) * 60000;
}

int64_t gpsUtcMs(const LogRecord& record) {
    const SYSTEMTIME& t = record.gpsTime;
    // The year test also turns an all-zero stamp into 0.
    if (!record.valid || t.wYear < 2000 || !isValidDateTime(t)) return 0;
    return fieldsAsUtcMs(t);
}

LogClock measureLogClock(std::span<const LogRecord> records) {
    std::vector<int64_t> offsets;
    offsets.reserve(records.size());
    for (const LogRecord& record : records)
        if (int64_t utc = gpsUtcMs(record); utc != 0 && record.time > 0)
            offsets.push_back(recorderFieldsMs(record) - utc);
    LogClock clock;
    if (offsets.empty()) return clock;
    // nth_element puts the upper median at size / 2 without a full sort; offsets 3, 1, 4, 2 give
    // 3.
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    clock.measured = true;
    clock.samples = int(offsets.size());
    clock.offsetMs = offsets[offsets.size() / 2];
    // Example: 32,475,000 ms is 36.08 quarter hours, rounded to 36, so the zone is 540 minutes and
    // the error 75,000 ms.
    clock.zoneMinutes = int(std::llround(double(clock.offsetMs) / (15 * 60000.0))) * 15;
    clock.errorMs = clock.offsetMs - int64_t(clock.zoneMinutes) * 60000;
    return clock;
}

std::string clockCheckText(const LogClock& clock) {
    if (!clock.measured) return "no GPS time";
    return "zone UTC" + LogClock::zoneText(clock.zoneMinutes) +
           formatC(", clock error %+.3f s", double(clock.errorMs) / 1000.0) +
           (clockNeedsWarning(clock) ? " (over 2 s)" : "");
}

TimeCorrection TimeCorrection::of(bool wanted, const LogClock& clock, std::string logName) {
    return {.wanted = wanted,
            .measured = clock.measured,
            .errorMs = clock.measured ? clock.errorMs : 0,
            .logName = std::move(logName)};
}

SYSTEMTIME TimeCorrection::apply(const SYSTEMTIME& time) const {
    if (!applied() || !isValidDateTime(time)) return time;
    const int64_t ms = fieldsAsUtcMs(time) - errorMs;
    // Floor division: ms -1500 gives second -2 and 500 ms rather than -1 and -500.
    const int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    // A failed conversion returns the uncorrected stamp.
    return systemTimeFromUtcSeconds(seconds, uint16_t(ms - seconds * 1000)).value_or(time);
}

TimeCorrection correctionOfLog(const CInfoLogFile& log, bool wanted) {
    return TimeCorrection::of(wanted, measureLogClock(log.records()), fileNameOf(log.path()));
}

std::string withTimeNotes(std::string description, const std::vector<TimeCorrection>& corrections) {
    std::vector<std::string> notes;
    // Empty notes are dropped and repeats are kept once, in first-seen order.
    for (const TimeCorrection& correction : corrections)
        if (std::string note = correction.note();
            !note.empty() && std::find(notes.begin(), notes.end(), note) == notes.end())
            notes.push_back(std::move(note));
    for (const std::string& note : notes) {
        if (!description.empty() && description.back() != '\n') description += '\n';
        description += note;
    }
    return description;
}

RecorderZone RecorderZone::of(const LogClock& clock, std::string logName) {
    RecorderZone zone;
    if (clock.measured) zone.minutes = clock.zoneMinutes;
    zone.logName = std::move(logName);
    return zone;
}

std::string RecorderZone::note() const {
    // A known zone of 0 minutes still counts, since the test is on the optional, not its value.
    if (minutes) return {};
    const char* rest = "; times are the recorder's local time without a UTC offset";
    if (logName.empty()) return std::string("Zone unknown: no log covers this recording") + rest;
    return "Zone unknown: no GPS time in " + logName + rest;
}

std::string TimeCorrection::note() const {
    if (!wanted) return {};
    if (applied())
        return formatC("GPS-corrected times: recorder clock error %+.3f s taken off (log %s)",
                       double(errorMs) / 1000.0, logName.c_str());
    if (logName.empty()) return "Uncorrected times: no log covers this recording";
    return "Uncorrected times: no GPS time in " + logName;
}

}  // namespace dl
