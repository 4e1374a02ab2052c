/*
 * Writes search hits as CSV text. hitsCsv writes a fixed header of 14 columns and then one line
 * per hit. Every field goes through quoted, and every number through plainNumber, which uses
 * std::to_chars and so ignores the locale. saveHitsCsv hands the whole text to
 * writeFileAtomically.
 */
#include "cardsearch/HitsCsv.h"

#include <charconv>
#include <cmath>

#include "platform/ProfileFile.h"

namespace dl {
namespace {

std::string quoted(const std::string& field) {
    // A field is left as it is unless it holds a comma, quote, CR or LF. Otherwise it is wrapped
    // in quotes with inner quotes doubled, so a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void addLine(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += quoted(fields[i]);
    }
    // Every line ends in CR LF, the last one included.
    out += "\r\n";
}

std::string hitValueText(const CardHit& hit) {
    // Acceleration in g keeps three decimals; every other kind keeps one.
    return plainNumber(hit.value, hit.kind == HitKind::Acceleration ? 3 : 1);
}

}  // namespace

const char* entryKindName(const CoveringEntry& entry) {
    if (entry.kind == SourceKind::Log) return "log";
    return entry.event ? "event" : "normal";
}

const char* hitUnit(HitKind kind) {
    switch (kind) {
        case HitKind::Acceleration:
            return "g";
        case HitKind::Speed:
            return "km/h";
        default:
            // Every kind other than Acceleration and Speed is reported in seconds.
            return "s";
    }
}

std::string plainNumber(double value, int decimals) {
    // NaN and infinities are written as "0".
    if (!std::isfinite(value)) return "0";
    char text[64];
    auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string out(text, written.ptr);
    // Trailing zeros are trimmed only after a decimal point. With 3 decimals, 1.25 becomes "1.250"
    // then "1.25", and 2 becomes "2.000" then "2". With 0 decimals, 100 keeps its zeros.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A small negative value such as -0.0001 with 3 decimals rounds to "-0.000", which trims to
    // "-0" and is written as "0".
    return out == "-0" ? "0" : out;
}

std::string hitsCsv(const std::vector<CardHit>& hits) {
    std::string out;
    addLine(out, {"No", "Time", "TimeMs", "Kind", "Value", "Unit", "Axis", "BeginMs", "EndMs",
                  "Latitude", "Longitude", "Entry", "EntryNumber", "Path"});
    int number = 0;
    for (const CardHit& hit : hits) {
        // No counts from 1. Place and entry columns stay empty when the hit has none, and Axis is
        // empty when axis is zero.
        std::vector<std::string> fields = {std::to_string(++number),
                                           momentText(hit.timeMs),
                                           std::to_string(hit.timeMs),
                                           hitKindName(hit.kind),
                                           hitValueText(hit),
                                           hitUnit(hit.kind),
                                           hit.axis ? std::string(1, hit.axis) : std::string(),
                                           std::to_string(hit.beginMs),
                                           std::to_string(hit.endMs),
                                           hit.hasPlace ? plainNumber(hit.latitude, 6) : "",
                                           hit.hasPlace ? plainNumber(hit.longitude, 6) : "",
                                           hit.entry ? entryKindName(*hit.entry) : "",
                                           hit.entry ? plainNumber(hit.entry->number, 0) : "",
                                           hit.entry ? hit.entry->path : ""};
        addLine(out, fields);
    }
    return out;
}

bool saveHitsCsv(const std::string& path, const std::vector<CardHit>& hits) {
    return writeFileAtomically(path, hitsCsv(hits));
}

}  // namespace dl
