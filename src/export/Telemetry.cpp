/*
 * Turns a log file or a camera's frame files into telemetry rows, with the recorder time, UTC when
 * it is known, the position and motion values, and the covering event. telemetryOfLog measures the
 * log's clock itself to get its time correction and zone. telemetryOfFrames is given a correction
 * and zone that were measured elsewhere. telemetryDescriptionOf joins the source hashes, time
 * notes and zone notes of several tracks into one export description.
 */
#include "export/Telemetry.h"

#include <algorithm>

#include "export/SourceHashes.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"

namespace dl {

TelemetryTrack telemetryOfLog(const CInfoLogFile& log, bool gpsCorrected,
                              const std::vector<EventSpan>& events) {
    TelemetryTrack track;
    track.name = fileNameOf(log.path());
    track.sourceFiles = {log.path()};
    LogClock clock = measureLogClock(log.records());
    // Both the correction and the zone come from the same clock measurement of this log's records.
    const TimeCorrection correction = TimeCorrection::of(gpsCorrected, clock, track.name);
    track.timeCorrection = correction;
    const RecorderZone zone = RecorderZone::of(clock, track.name);
    track.zoneNote = zone.note();
    track.rows.reserve(log.records().size());
    for (const LogRecord& record : log.records()) {
        TelemetryRow row;
        // The uncorrected reading is kept apart, because the event lookup below uses it and not
        // the corrected time.
        const int64_t recorded = recorderFieldsMs(record);
        row.recorderMs = correction.apply(recorded);
        row.zoneMinutes = zone.minutes;
        // A receiver time of zero counts as absent. In that case UTC comes from the zone: with a
        // zone of +120 minutes, a corrected reading of 14:00 gives 12:00 UTC. Without a zone,
        // utcMs stays empty.
        if (int64_t gps = gpsUtcMs(record); gps != 0)
            row.utcMs = gps;
        else if (zone.minutes)
            row.utcMs = row.recorderMs - int64_t(*zone.minutes) * 60000;
        row.fix = record.valid != 0;
        // A log row keeps its latitude and longitude even without a fix; a frame row keeps them
        // only with a fix.
        row.latitude = record.latitude;
        row.longitude = record.longitude;
        // Altitude, speed, course, satellites and HDOP stay empty without a fix, so the exports
        // can leave them blank.
        if (row.fix) {
            row.altitudeM = record.altitude;
            row.speedKmh = record.speed;
            row.courseDeg = record.course;
            row.satellites = record.satellitesUsed;
            row.hdop = record.hdop;
        }
        row.accelX = record.accelX;
        row.accelY = record.accelY;
        row.accelZ = record.accelZ;
        row.recordKind = record.recordKind;
        row.eventKind = eventKindCovering(events, recorded);
        track.rows.push_back(row);
    }
    return track;
}

TelemetryTrack telemetryOfFrames(const std::string& name,
                                 const std::vector<const CInfoVdxFile*>& files,
                                 const TimeCorrection& correction, const RecorderZone& zone,
                                 const std::vector<EventSpan>& events) {
    TelemetryTrack track;
    track.name = name;
    track.timeCorrection = correction;
    track.zoneNote = zone.note();
    for (const CInfoVdxFile* file : files) {
        // Null entries are skipped, so a camera without a file for part of the stretch still
        // yields the rows it has.
        if (!file) continue;
        track.sourceFiles.push_back(file->path());
        // Each file adds two source files, its own path and its data path, so both are hashed in
        // the description.
        track.sourceFiles.push_back(file->GetDataPath());
        for (const FRAMEINFOVIDEO& frame : file->frames()) {
            TelemetryRow row;
            const int64_t recorded = fieldsAsUtcMs(frame.time);
            row.recorderMs = correction.apply(recorded);
            row.zoneMinutes = zone.minutes;
            // Frames carry no receiver time, so UTC comes only from the zone and stays empty
            // without one.
            if (zone.minutes) row.utcMs = row.recorderMs - int64_t(*zone.minutes) * 60000;
            row.fix = frame.gpsValid != 0;
            if (row.fix) {
                row.latitude = frameLatitude(frame);
                row.longitude = frameLongitude(frame);
                row.speedKmh = frame.speed;
            }
            row.accelX = frame.accelX;
            row.accelY = frame.accelY;
            row.accelZ = frame.accelZ;
            row.carSignals = frame.carSignals;
            row.recordKind = frame.triggerKind;
            row.eventKind = eventKindCovering(events, recorded);
            track.rows.push_back(row);
        }
    }
    return track;
}

std::string telemetryDescriptionOf(const std::vector<TelemetryTrack>& tracks) {
    std::vector<TimeCorrection> corrections;
    for (const TelemetryTrack& track : tracks)
        corrections.push_back(track.timeCorrection);
    std::string description = withTimeNotes(sourcesTextOf(sourceFilesOf(tracks)), corrections);
    for (const std::string& note : zoneNotesOf(tracks))
        description += (description.empty() || description.back() == '\n' ? "" : "\n") + note;
    return description;
}

std::vector<std::string> zoneNotesOf(const std::vector<TelemetryTrack>& tracks) {
    std::vector<std::string> notes;
    for (const TelemetryTrack& track : tracks)
        if (!track.zoneNote.empty() &&
            std::find(notes.begin(), notes.end(), track.zoneNote) == notes.end())
            notes.push_back(track.zoneNote);
    return notes;
}

std::vector<std::string> sourceFilesOf(const std::vector<TelemetryTrack>& tracks) {
    std::vector<std::string> files;
    for (const TelemetryTrack& track : tracks)
        files.insert(files.end(), track.sourceFiles.begin(), track.sourceFiles.end());
    return files;
}

}  // namespace dl
