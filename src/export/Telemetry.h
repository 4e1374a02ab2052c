#pragma once
// The telemetry the GPX and CSV exports write: one row per log record or per video frame,
// with the recorder's clock reading, the moment in UTC, the position, speed, course,
// accelerations, car signals and event.
//
// UTC comes from the receiver's time where a log record has it; otherwise from the recorder
// time read in the log's time zone (measured against GPS), or in this computer's zone when
// nothing tells it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/CInfoLogFile.h"
#include "formats/CInfoVdxFile.h"
#include "formats/LogClock.h"

namespace dl {

struct TelemetryRow {
    int64_t recorderMs = 0;  // the recorder's clock reading, its fields read as UTC
    int zoneMinutes = 0;     // the zone that reading is in
    int64_t utcMs = 0;
    bool fix = false;
    double latitude = 0;  // decimal degrees, negative south and west
    double longitude = 0;
    std::optional<double> altitudeM;
    std::optional<double> speedKmh;
    std::optional<double> courseDeg;
    std::optional<int> satellites;
    std::optional<double> hdop;
    double accelX = 0, accelY = 0, accelZ = 0;  // g, as recorded (Z with gravity)
    std::optional<uint8_t> carSignals;          // video frames only
    int eventKind = 0;                          // 0: none
};

struct TelemetryTrack {
    std::string name;  // the source file's name
    std::vector<TelemetryRow> rows;
    std::vector<std::string> sourceFiles;  // the card files the rows come from
    TimeCorrection timeCorrection;         // what was done to the recorder times
};

// The card files of the tracks, in order.
std::vector<std::string> sourceFilesOf(const std::vector<TelemetryTrack>& tracks);

// The description of a telemetry export: its card files with their SHA-256, then what its
// times are (each track's note, once).
std::string telemetryDescriptionOf(const std::vector<TelemetryTrack>& tracks);

// A log: one row per record. gpsCorrected: the recorder clock's error measured on the log
// itself is taken off its recorder times.
TelemetryTrack telemetryOfLog(const CInfoLogFile& log, bool gpsCorrected = false);
// A recording: one row per frame of the camera's files, in order, its recorder times passed
// through correction.
TelemetryTrack telemetryOfFrames(const std::string& name,
                                 const std::vector<const CInfoVdxFile*>& files,
                                 const TimeCorrection& correction = {});

// The offset of this computer's zone at a recorder clock reading (fields read as UTC).
int localZoneMinutesAt(int64_t recorderMs);

// Car signal bits of a frame.
enum CarSignalBits : uint8_t {
    kBrakeSignal = 0x01,
    kLeftTurnSignal = 0x02,
    kRightTurnSignal = 0x04,
    kEmergencySignal = 0x08
};

}  // namespace dl
