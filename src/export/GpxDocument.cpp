/*
 * Writes telemetry tracks as GPX 1.1. It first writes a waypoint for the first fixed row of each
 * event run. It then writes one trk for each track, with a point for each fixed row, thinned to
 * one per second when asked. gpxCounts runs the same two selections, so its counts match what
 * gpxDocument writes. isoUtcText turns milliseconds since 1970 into ISO 8601 UTC text, and the CSV
 * export uses it too.
 */
#include "export/GpxDocument.h"

#include <cstdint>

#include "export/CsvTable.h"
#include "export/KmlDocument.h"
#include "platform/CFormat.h"

namespace dl {

namespace {

// The rows that become track points: those with a fix (one per second for recordings).
std::vector<const TelemetryRow*> trackPoints(const TelemetryTrack& track,
                                             const GpxOptions& options) {
    std::vector<const TelemetryRow*> points;
    // Starting below any real second means the first fixed row is always kept.
    int64_t lastSecond = INT64_MIN;
    for (const TelemetryRow& row : track.rows) {
        if (!row.fix) continue;
        // UTC is preferred; the recorder's clock is used when the row has no UTC time.
        const int64_t ms = row.utcMs.value_or(row.recorderMs);
        // This rounds toward minus infinity. -1500 ms gives -1 - 1 = -2, which keeps negative
        // times in the right second.
        int64_t second = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
        // Rows are compared only with the last kept point, so two fixed rows in the same second
        // keep just the first.
        if (options.onePointPerSecond && second == lastSecond) continue;
        lastSecond = second;
        points.push_back(&row);
    }
    return points;
}

// The first row of each run of rows with an event, where it has a fix.
std::vector<const TelemetryRow*> eventStarts(const TelemetryTrack& track) {
    std::vector<const TelemetryRow*> starts;
    int previousKind = 0;
    for (const TelemetryRow& row : track.rows) {
        // A run starts whenever the kind changes, including from one event kind straight to
        // another. previousKind is updated on every row, so a run whose first row has no fix gets
        // no waypoint, even if later rows in it do.
        if (row.eventKind != 0 && row.eventKind != previousKind && row.fix) starts.push_back(&row);
        previousKind = row.eventKind;
    }
    return starts;
}

// UTC where it is known; else the recorder's local reading without an offset.
std::string timeText(const TelemetryRow& row) {
    // UTC text ends in Z. The local fallback has no offset and always shows milliseconds.
    return row.utcMs ? isoUtcText(*row.utcMs) : isoLocalText(row.recorderMs, std::nullopt);
}

std::string coordinates(const TelemetryRow& row) {
    return formatC("lat=\"%.7f\" lon=\"%.7f\"", row.latitude, row.longitude);
}

std::string trackPoint(const TelemetryRow& row) {
    std::string out = "<trkpt " + coordinates(row) + ">";
    if (row.altitudeM) out += formatC("<ele>%.1f</ele>", *row.altitudeM);
    out += "<time>" + timeText(row) + "</time>";
    if (row.satellites) out += formatC("<sat>%d</sat>", *row.satellites);
    if (row.hdop) out += formatC("<hdop>%.1f</hdop>", *row.hdop);
    // The extension block is written only when speed or course is known. Speed is converted to
    // m/s, so 72 km/h is written as 20.00.
    if (row.speedKmh || row.courseDeg) {
        out += "<extensions><gpxtpx:TrackPointExtension>";
        if (row.speedKmh) out += formatC("<gpxtpx:speed>%.2f</gpxtpx:speed>", *row.speedKmh / 3.6);
        if (row.courseDeg) out += formatC("<gpxtpx:course>%.1f</gpxtpx:course>", *row.courseDeg);
        out += "</gpxtpx:TrackPointExtension></extensions>";
    }
    return out + "</trkpt>\n";
}

std::string waypoint(const TelemetryRow& row, const GpxOptions& options) {
    std::string kind =
        options.eventName ? options.eventName(row.eventKind) : std::to_string(row.eventKind);
    std::string out = "<wpt " + coordinates(row) + ">";
    if (row.altitudeM) out += formatC("<ele>%.1f</ele>", *row.altitudeM);
    out += "<time>" + timeText(row) + "</time>";
    // Event names are escaped because they may contain XML markup characters.
    out += "<name>" + xmlEscaped(kind + " " + timeText(row)) + "</name>";
    out += "<type>" + xmlEscaped(kind) + "</type>";
    return out + "</wpt>\n";
}

}  // namespace

std::string isoUtcText(int64_t utcMs) {
    // The days are rounded toward minus infinity, so msOfDay is never negative. utcMs -1 gives day
    // -1 and msOfDay 86399999, which is 1969-12-31T23:59:59.999.
    int64_t days = utcMs / 86400000 - (utcMs % 86400000 < 0 ? 1 : 0);
    int64_t msOfDay = utcMs - days * 86400000;
    // Civil date of a day count since 1970 (proleptic Gregorian).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned dayOfEra = unsigned(z - era * 146097);
    // This gives the year within its era, from 0 to 399, after allowing for the leap days of 4-,
    // 100- and 400-year cycles. utcMs 0 gives era 4, dayOfEra 135080 and yearOfEra 369.
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t year = int64_t(yearOfEra) + era * 400;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and each five-month block spans 153 days. Continuing the
    // trace, dayOfYear 306 gives monthIndex 10 and day 1.
    unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February belong to the year after the March-based year. In the trace, month 1
    // moves 1969 to 1970, giving 1970-01-01.
    year += month <= 2;
    int ms = int(msOfDay % 1000);
    int seconds = int(msOfDay / 1000);
    std::string text = formatC("%.4d-%.2u-%.2uT%.2d:%.2d:%.2d", int(year), month, day,
                               seconds / 3600, seconds / 60 % 60, seconds % 60);
    // Milliseconds are written only when they are not zero. 1500 gives 1970-01-01T00:00:01.500Z,
    // and 0 gives 1970-01-01T00:00:00Z.
    if (ms != 0) text += formatC(".%.3d", ms);
    return text + "Z";
}

GpxCounts gpxCounts(const std::vector<TelemetryTrack>& tracks, const GpxOptions& options) {
    GpxCounts counts;
    for (const TelemetryTrack& track : tracks) {
        counts.points += int(trackPoints(track, options).size());
        counts.waypoints += int(eventStarts(track).size());
    }
    return counts;
}

std::string gpxDocument(const std::vector<TelemetryTrack>& tracks, const GpxOptions& options) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out +=
        "<gpx version=\"1.1\" creator=\"Drivlook\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
        "http://www.topografix.com/GPX/1/1/gpx.xsd "
        "http://www.garmin.com/xmlschemas/TrackPointExtension/v2 "
        "https://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd\">\n";
    // The document takes the first track's name, or an empty name when there are no tracks.
    std::string name = tracks.empty() ? std::string() : tracks.front().name;
    out += "<metadata><name>" + xmlEscaped(name) + "</name>";
    if (!options.description.empty()) out += "<desc>" + xmlEscaped(options.description) + "</desc>";
    out += "</metadata>\n";
    // All waypoints are written before any track, as the GPX 1.1 schema orders wpt before trk.
    for (const TelemetryTrack& track : tracks)
        for (const TelemetryRow* row : eventStarts(track))
            out += waypoint(*row, options);
    for (const TelemetryTrack& track : tracks) {
        out += "<trk><name>" + xmlEscaped(track.name) + "</name><trkseg>\n";
        for (const TelemetryRow* row : trackPoints(track, options))
            out += trackPoint(*row);
        out += "</trkseg></trk>\n";
    }
    return out + "</gpx>\n";
}

}  // namespace dl
