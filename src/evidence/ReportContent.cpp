/*
 * Gathers what an evidence report says about one subject into an EvidenceReport: time lines with
 * the recorder clock checked against GPS, the position and its map picture, stills, G-sensor
 * samples and a per-second speed and signals table. Telemetry rows are matched to play time
 * through playMsOfReading. The same nearest row with a fix feeds both the position lines and the
 * map marker. The route comes from the log records in the stretch and falls back to telemetry
 * fixes. The helpers only read the subject, so their order in reportContentOf does not matter.
 */
#include "evidence/ReportContent.h"

#include <chrono>
#include <cmath>

#include "app/TimeText.h"
#include "evidence/ReportMap.h"
#include "export/loaded/PrintFrames.h"
#include "platform/CFormat.h"

namespace dl {

namespace {

constexpr int64_t kAroundEventMs = 5000;  // the speed and signals table: 5 s either side
// The G-sensor graph takes every row within 10 s of the event, twice the table's window.
constexpr int64_t kGraphAroundMs = 10000;
constexpr int kMapWidthPx = 1070;  // twice the report's map box
constexpr int kMapHeightPx = 640;

std::string utcText(int64_t utcMs) {
    int64_t seconds = utcMs / 1000, millis = utcMs % 1000;
    // C++ division truncates toward zero, so before 1970 the remainder is negative: -1500 ms gives
    // -1 s and -500, corrected here to -2 s and 500.
    if (millis < 0) millis += 1000, --seconds;
    std::optional<SYSTEMTIME> t = systemTimeFromUtcSeconds(seconds, uint16_t(millis));
    // A time the platform cannot convert prints as a single dash.
    if (!t) return "-";
    return stampText(*t) + formatC(".%03d UTC", int(millis));
}

std::string degreesText(double value, char positive, char negative) {
    // The sign becomes a hemisphere letter: -33.5 with 'N' and 'S' prints "33.500000 S"; zero
    // counts as positive.
    return formatC("%.6f %c", std::fabs(value), value < 0 ? negative : positive);
}

// The telemetry row nearest the moment, preferring one with a GPS fix within two seconds.
const TelemetryRow* rowAt(const TelemetryTrack& track, int64_t playMs, bool needFix) {
    const TelemetryRow* best = nullptr;
    // With needFix, only rows within 2000 ms can win and rows without a fix are skipped; otherwise
    // any distance is accepted.
    int64_t bestDistance = needFix ? 2000 : INT64_MAX;
    for (const TelemetryRow& row : track.rows) {
        if (needFix && !row.fix) continue;
        const int64_t distance = std::llabs(playMsOfReading(row.recorderMs) - playMs);
        // The <= lets a later row at the same distance win a tie.
        if (distance <= bestDistance) best = &row, bestDistance = distance;
        // The scan stops at the first row farther than the best, which finds the nearest only if
        // rows are in time order: rows at 0, 900 and 1800 ms against 1000 ms keep 900 and stop at
        // 1800.
        if (best && distance > bestDistance) break;
    }
    // Null when no row qualifies, for example no row with a fix within 2 s.
    return best;
}

std::vector<PrintLine> timeLines(const EvidenceSubject& subject) {
    std::vector<PrintLine> lines{
        {"Entry", subject.entryTitle},
        {"Stretch (recorder clock)",
         recorderTimeText(subject.startMs) + " to " + recorderTimeText(subject.endMs)},
        {"Event moment (recorder clock)", recorderTimeText(subject.eventMs)}};
    // The pack's creation time comes from this computer's clock, not the recorder's, and is
    // inserted at index 1 so it follows the entry title.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    lines.insert(lines.begin() + 1,
                 {"Pack made (this computer's clock)",
                  utcText(std::chrono::duration_cast<std::chrono::milliseconds>(now).count())});
    // The recorder's reading less its offset from the receiver's UTC, measured on the log.
    const std::optional<SYSTEMTIME> reading = systemTimeFromLocalMillis(subject.eventMs);
    // Shown only when the clock was measured and the event's reading converts: the reading's
    // fields taken as UTC less offsetMs, so 12:00:03.000 with an offset of 3000 ms prints
    // 12:00:00.000 UTC.
    lines.push_back({"Event moment (UTC, by GPS)",
                     subject.clock.measured && reading
                         ? utcText(fieldsAsUtcMs(*reading) - subject.clock.offsetMs)
                         : "unknown: no GPS time to check the clock against"});
    // An empty log name means no log covered the stretch, so neither the check nor the zone is
    // printed.
    if (subject.clockLogName.empty()) {
        lines.push_back({"Clock against GPS", "unchecked: no log covers the stretch"});
    } else {
        lines.push_back({"Clock against GPS",
                         clockCheckText(subject.clock) + " (log " + subject.clockLogName + ")"});
        // The zone line appears only for a measured clock.
        if (subject.clock.measured)
            lines.push_back(
                {"Recorder zone", "UTC" + LogClock::zoneText(subject.clock.zoneMinutes)});
    }
    return lines;
}

std::vector<PrintLine> placeLines(const EvidenceSubject& subject) {
    // Uses the nearest row with a fix within 2 s of the event; speed and course appear only when
    // that row carries them.
    const TelemetryRow* row = rowAt(subject.telemetry, subject.eventMs, true);
    if (!row) return {{"Position", "unknown: no GPS fix at the event moment"}};
    std::vector<PrintLine> lines{{"Position", degreesText(row->latitude, 'N', 'S') + ", " +
                                                  degreesText(row->longitude, 'E', 'W')}};
    if (row->speedKmh) lines.push_back({"Speed", formatC("%.0f km/h", *row->speedKmh)});
    if (row->courseDeg) lines.push_back({"Course", formatC("%.0f degrees", *row->courseDeg)});
    // The fix's own time is shown because it can lie up to 2 s from the event moment.
    lines.push_back(
        {"Fix taken at (recorder clock)", recorderTimeText(playMsOfReading(row->recorderMs))});
    return lines;
}

std::vector<GeoPoint> routeOf(const EvidenceSubject& subject) {
    std::vector<GeoPoint> route;
    // Log records count from up to 999 ms before the stretch: with startMs 10500 a record at 9600
    // is kept, one at 9500 is not.
    for (const LogRecord& record : subject.logRecords)
        if (record.valid && record.time + 999 >= subject.startMs && record.time <= subject.endMs)
            route.push_back({record.latitude, record.longitude});
    // Fewer than two log points cannot draw a line, so telemetry fixes inside the stretch are
    // appended to whatever was found.
    if (route.size() < 2)
        for (const TelemetryRow& row : subject.telemetry.rows) {
            const int64_t playMs = playMsOfReading(row.recorderMs);
            if (row.fix && playMs >= subject.startMs && playMs <= subject.endMs)
                route.push_back({row.latitude, row.longitude});
        }
    return route;
}

std::vector<GSample> graphOf(const EvidenceSubject& subject) {
    std::vector<GSample> samples;
    for (const TelemetryRow& row : subject.telemetry.rows) {
        const int64_t playMs = playMsOfReading(row.recorderMs);
        // Every row within 10 s of the event is kept, not one per second, with its record kind.
        if (std::llabs(playMs - subject.eventMs) > kGraphAroundMs) continue;
        samples.push_back({.valid = 1,
                           .x = float(row.accelX),
                           .y = float(row.accelY),
                           .z = float(row.accelZ),
                           .timeMs = playMs,
                           .kind = uint8_t(row.recordKind)});
    }
    return samples;
}

std::string signalText(const std::optional<uint8_t>& carSignals, uint8_t bit) {
    if (!carSignals) return "-";
    return (*carSignals & bit) ? "on" : "off";
}

// One row a second from 5 s before the event to 5 s after it: the second's first frame.
std::vector<std::vector<std::string>> signalRows(const EvidenceSubject& subject) {
    std::vector<std::vector<std::string>> rows{
        {"Time (recorder)", "Speed", "Brake", "Left", "Right", "Hazard", "G x", "G y", "G z"}};
    int64_t lastSecond = INT64_MIN;
    for (const TelemetryRow& row : subject.telemetry.rows) {
        const int64_t playMs = playMsOfReading(row.recorderMs);
        if (std::llabs(playMs - subject.eventMs) > kAroundEventMs) continue;
        // A row is kept only when its second differs from the last kept one: rows at 12000, 12400
        // and 13100 ms give 12000 and 13100. An event at 10500 spans seconds 5 to 15, at most 11
        // data rows under the header.
        const int64_t second = playMs / 1000;
        if (second == lastSecond) continue;
        lastSecond = second;
        // Missing speed or signals print as a dash; each signal bit prints on or off.
        rows.push_back(
            {recorderTimeText(playMs), row.speedKmh ? formatC("%.0f km/h", *row.speedKmh) : "-",
             signalText(row.carSignals, kBrakeSignal), signalText(row.carSignals, kLeftTurnSignal),
             signalText(row.carSignals, kRightTurnSignal),
             signalText(row.carSignals, kEmergencySignal), formatC("%+.2f", row.accelX),
             formatC("%+.2f", row.accelY), formatC("%+.2f", row.accelZ)});
    }
    return rows;
}

}  // namespace

std::string recorderTimeText(int64_t playMs) {
    // The milliseconds are made non-negative: -250 gives (-250 + 1000) % 1000 = 750.
    return stampText(playMs) + formatC(".%03d", int(((playMs % 1000) + 1000) % 1000));
}

EvidenceReport reportContentOf(const EvidenceSubject& subject, ExportInputs& inputs,
                               const std::string& offlineMapFile) {
    EvidenceReport report;
    report.title = subject.entryTitle;
    report.times = timeLines(subject);
    report.place = placeLines(subject);
    std::optional<GeoPoint> place;
    // The same fixed row placeLines uses marks the event on the map; without one, the map shows
    // the route alone.
    if (const TelemetryRow* row = rowAt(subject.telemetry, subject.eventMs, true))
        place = GeoPoint{row->latitude, row->longitude};
    MapPicture map =
        reportMapPicture(routeOf(subject), place, offlineMapFile, kMapWidthPx, kMapHeightPx);
    report.map = std::move(map.image);
    report.mapNote = map.note;
    // The event moment is the only time passed to collectPrintFrames.
    report.stills = collectPrintFrames(inputs, 7, {subject.eventMs});
    report.carPulseType = subject.carPulseType;
    report.gpsOffsetMs = subject.gpsOffsetMs;
    report.graph = graphOf(subject);
    report.eventMs = subject.eventMs;
    report.signalTable = signalRows(subject);
    report.notes.push_back(
        "Times are the recorder's clock as recorded; the clock check above gives its error "
        "against GPS.");
    return report;
}

}  // namespace dl
