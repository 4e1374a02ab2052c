#include "export/Telemetry.h"

#include <ctime>

#include "export/SourceHashes.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"

namespace dl {

int localZoneMinutesAt(int64_t recorderMs) {
    // The zone's offset near that moment; a reading inside a change of offset takes the
    // offset of the moment it names in UTC, which is close enough for a label.
    return localUtcOffsetMinutes(std::time_t(recorderMs / 1000));
}

TelemetryTrack telemetryOfLog(const CInfoLogFile& log, bool gpsCorrected) {
    TelemetryTrack track;
    track.name = fileNameOf(log.path());
    track.sourceFiles = {log.path()};
    LogClock clock = measureLogClock(log.records());
    const TimeCorrection correction = TimeCorrection::of(gpsCorrected, clock, track.name);
    track.timeCorrection = correction;
    track.rows.reserve(log.records().size());
    for (const LogRecord& record : log.records()) {
        TelemetryRow row;
        row.recorderMs = correction.apply(recorderFieldsMs(record));
        row.zoneMinutes = clock.measured ? clock.zoneMinutes : localZoneMinutesAt(row.recorderMs);
        int64_t gps = gpsUtcMs(record);
        row.utcMs = gps != 0 ? gps : row.recorderMs - int64_t(row.zoneMinutes) * 60000;
        row.fix = record.valid != 0;
        row.latitude = record.latitude;
        row.longitude = record.longitude;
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
        row.eventKind = record.recordKind;
        track.rows.push_back(row);
    }
    return track;
}

TelemetryTrack telemetryOfFrames(const std::string& name,
                                 const std::vector<const CInfoVdxFile*>& files,
                                 const TimeCorrection& correction) {
    TelemetryTrack track;
    track.name = name;
    track.timeCorrection = correction;
    for (const CInfoVdxFile* file : files) {
        if (!file) continue;
        track.sourceFiles.push_back(file->path());
        track.sourceFiles.push_back(file->GetDataPath());
        for (const FRAMEINFOVIDEO& frame : file->frames()) {
            TelemetryRow row;
            row.recorderMs = correction.apply(fieldsAsUtcMs(frame.time));
            row.zoneMinutes = localZoneMinutesAt(row.recorderMs);
            row.utcMs = row.recorderMs - int64_t(row.zoneMinutes) * 60000;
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
            row.eventKind = frame.triggerKind;
            track.rows.push_back(row);
        }
    }
    return track;
}

std::string telemetryDescriptionOf(const std::vector<TelemetryTrack>& tracks) {
    std::vector<TimeCorrection> corrections;
    for (const TelemetryTrack& track : tracks)
        corrections.push_back(track.timeCorrection);
    return withTimeNotes(sourcesTextOf(sourceFilesOf(tracks)), corrections);
}

std::vector<std::string> sourceFilesOf(const std::vector<TelemetryTrack>& tracks) {
    std::vector<std::string> files;
    for (const TelemetryTrack& track : tracks)
        files.insert(files.end(), track.sourceFiles.begin(), track.sourceFiles.end());
    return files;
}

}  // namespace dl
