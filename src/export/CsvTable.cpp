/*
 * Builds the telemetry CSV text. csvTable writes a header from kCsvColumns, plus speed_mph for
 * imperial displays. It then writes one line for each row of every track, in track order. Each
 * field is formatted with formatC, quoted as needed by csvField and joined by csvLine.
 * isoLocalText reuses the UTC formatter to print the recorder's own clock reading and appends the
 * zone offset when one is known.
 */
#include "export/CsvTable.h"

#include "export/GpxDocument.h"
#include "formats/LogClock.h"
#include "platform/CFormat.h"

namespace dl {

// The order here must match the fields vector built in csvTable, position for position.
const std::vector<std::string> kCsvColumns = {
    "time",       "latitude",        "longitude", "speed_kmh", "course_deg",
    "accel_x_g",  "accel_y_g",       "accel_z_g", "brake",     "turn_left",
    "turn_right", "emergency_light", "gps_fix",   "event",     "record_kind"};

namespace {

// A missing value becomes an empty field.
std::string optionalNumber(const std::optional<double>& value, const char* pattern) {
    return value ? formatC(pattern, *value) : std::string();
}

// Without car signals every signal column is empty; with them, the given bit selects "1" or "0".
std::string signal(const TelemetryRow& row, uint8_t bit) {
    if (!row.carSignals) return {};
    return (*row.carSignals & bit) ? "1" : "0";
}

// A comma goes before every field but the first, and each line ends in CR LF.
std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + csvField(fields[i]);
    return line + "\r\n";
}

}  // namespace

std::string isoLocalText(int64_t recorderMs, std::optional<int> zoneMinutes) {
    // The clock reading's fields, written as the UTC text of the same fields.
    std::string utc = isoUtcText(recorderMs);
    // isoUtcText leaves out the milliseconds when they are zero, so the text without its Z is then
    // 19 characters long. "2012-05-01T10:00:00Z" becomes "2012-05-01T10:00:00.000", which keeps
    // the column the same width.
    std::string fields = utc.substr(0, utc.size() - 1);  // without the Z
    if (fields.size() == 19) fields += ".000";
    return zoneMinutes ? fields + LogClock::zoneText(*zoneMinutes) : fields;
}

std::string csvField(const std::string& text) {
    // Only text holding a comma, a quote or a line break is quoted. Any other text passes through
    // unchanged.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Each quote is doubled. 5,"x" becomes "5,""x""".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvTable(const std::vector<TelemetryTrack>& tracks,
                     const std::function<std::string(int kind)>& eventName,
                     const DisplayFormat& format) {
    const bool mph = format.imperialSpeed();
    std::vector<std::string> header = kCsvColumns;
    // speed_mph goes last, so the columns before it keep their positions in both unit systems.
    if (mph) header.push_back("speed_mph");
    std::string out = csvLine(header);
    for (const TelemetryTrack& track : tracks)
        for (const TelemetryRow& row : track.rows) {
            std::string event;
            // A row with event kind 0 gets an empty event field. Without an eventName function,
            // the kind's number is written.
            if (row.eventKind != 0)
                event = eventName ? eventName(row.eventKind) : std::to_string(row.eventKind);
            std::vector<std::string> fields = {
                isoLocalText(row.recorderMs, row.zoneMinutes),
                row.fix ? formatC("%.7f", row.latitude) : std::string(),
                row.fix ? formatC("%.7f", row.longitude) : std::string(),
                optionalNumber(row.speedKmh, "%.2f"),
                optionalNumber(row.courseDeg, "%.1f"),
                formatC("%.3f", row.accelX),
                formatC("%.3f", row.accelY),
                formatC("%.3f", row.accelZ),
                signal(row, kBrakeSignal),
                signal(row, kLeftTurnSignal),
                signal(row, kRightTurnSignal),
                signal(row, kEmergencySignal),
                row.fix ? "1" : "0",
                event,
                std::to_string(row.recordKind)};
            if (mph)
                fields.push_back(row.speedKmh ? formatC("%.2f", *row.speedKmh / kKmPerMile) : "");
            out += csvLine(fields);
        }
    return out;
}

}  // namespace dl
