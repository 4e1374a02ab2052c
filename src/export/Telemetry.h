#pragma once
// The telemetry the GPX and CSV exports write: one row per log record or per video frame,
// with the recorder's clock reading, the moment in UTC, the position, speed, course,
// accelerations, car signals and event.
//
// UTC comes from the receiver's time where a log record has it; otherwise from the recorder
// time read in the recorder's zone, measured against GPS on the log itself or, for a
// recording, on the log that covers it. When no log tells the zone, the times stay the
// recorder's local readings without an offset and the track says "zone unknown" (this
// computer's zone says nothing about where the car was).
//
// The event of a row is the kind of the card's event recording that covers its second
// (CardEventSpans.h); the log record's or frame's own kind mark is kept beside it as recorded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CardEventSpans.h"
#include "formats/CInfoLogFile.h"
#include "formats/CInfoVdxFile.h"
#include "formats/LogClock.h"

namespace dl {

struct TelemetryRow {
    int64_t recorderMs = 0;          // the recorder's clock reading, its fields read as UTC
    std::optional<int> zoneMinutes;  // the zone that reading is in; none when unknown
    std::optional<int64_t> utcMs;    // none when neither the receiver nor the zone tells it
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
    int eventKind = 0;   // the covering event recording's kind; 0: none covers this second
    int recordKind = 0;  // the log record's kind field or the frame's trigger field, as recorded
};

struct TelemetryTrack {
    std::string name;  // the source file's name
    std::vector<TelemetryRow> rows;
    std::vector<std::string> sourceFiles;  // the card files the rows come from
    TimeCorrection timeCorrection;         // what was done to the recorder times
    std::string zoneNote;                  // "Zone unknown: ..." when no log told the zone
};

// The card files of the tracks, in order.
std::vector<std::string> sourceFilesOf(const std::vector<TelemetryTrack>& tracks);

// The tracks' "Zone unknown: ..." notes, each once.
std::vector<std::string> zoneNotesOf(const std::vector<TelemetryTrack>& tracks);

// The description of a telemetry export: its card files with their SHA-256, then what its
// times are (each track's note, once).
std::string telemetryDescriptionOf(const std::vector<TelemetryTrack>& tracks);

// A log: one row per record. gpsCorrected: the recorder clock's error measured on the log
// itself is taken off its recorder times. events: the card's event recordings.
TelemetryTrack telemetryOfLog(const CInfoLogFile& log, bool gpsCorrected = false,
                              const std::vector<EventSpan>& events = {});
// A recording: one row per frame of the camera's files, in order, its recorder times passed
// through correction, in the zone measured on the covering log.
TelemetryTrack telemetryOfFrames(const std::string& name,
                                 const std::vector<const CInfoVdxFile*>& files,
                                 const TimeCorrection& correction, const RecorderZone& zone,
                                 const std::vector<EventSpan>& events = {});

// Car signal bits of a frame.
enum CarSignalBits : uint8_t {
    kBrakeSignal = 0x01,
    kLeftTurnSignal = 0x02,
    kRightTurnSignal = 0x04,
    kEmergencySignal = 0x08
};

}  // namespace dl
