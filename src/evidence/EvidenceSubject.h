#pragma once
// What an evidence pack is made of, gathered from a loaded drive: the card files of the
// stretch (every camera's index and data files, the sound's, the logs that cover it and the
// card's set.ini), the event moment, the drive's telemetry and the covering logs' records
// (the clock check, the route). Shared by the window and the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/Telemetry.h"
#include "formats/CInfoLogFile.h"
#include "formats/LogClock.h"
#include "playback/CDriveRecInfo.h"
#include "redact/RedactTracks.h"

namespace dl {

class LanguageTable;

// The loaded drive and what the viewer knows about the card around it.
struct EvidenceSource {
    CDriveRecInfo* drive = nullptr;
    int loadedKind = 1;  // 1 event, 2 normal
    std::string cardRoot;
    std::vector<std::string> cardLogPaths;  // the card's logs (the catalogue's log list)
    int mapType = 0;
    int carPulseType = -1;
    std::optional<int64_t> gpsOffsetMs;  // recorder time − UTC on the covering log
    RecorderZone zone;
};

struct EvidenceSubject {
    std::string entryPath;   // the drive's chosen file
    std::string entryTitle;  // "Event 4, 2012.05.01 10:21:40"
    int64_t startMs = 0;     // the stretch (play milliseconds, its last millisecond)
    int64_t endMs = 0;
    int64_t eventMs = 0;  // the trigger within the stretch; the stretch's middle without one
    std::vector<std::string> originals;  // card files copied into the pack, in order
    std::vector<LogRecord> logRecords;   // of the covering logs, in time order
    LogClock clock;                      // measured on the first covering log
    std::string clockLogName;            // that log's file name; empty when none covers
    TelemetryTrack telemetry;            // the drive's frames, times as recorded
    int carPulseType = -1;
    std::optional<int64_t> gpsOffsetMs;
};

// The subject of [startMs, endMs] of the source's drive (its title in the texts' words).
EvidenceSubject evidenceSubjectOf(const EvidenceSource& source, int64_t startMs, int64_t endMs,
                                  const LanguageTable& texts);

// The first trigger of the drive's frames in [startMs, endMs]; none without one.
std::optional<int64_t> triggerWithin(const CDriveRecInfo& drive, int64_t startMs, int64_t endMs);

// The card's logs whose records meet [startMs, endMs], loaded; in time order.
std::vector<std::unique_ptr<CInfoLogFile>> logsCovering(const std::vector<std::string>& logPaths,
                                                        int64_t startMs, int64_t endMs,
                                                        int mapType);

// Play milliseconds of a telemetry row's recorder reading (its fields read as UTC).
int64_t playMsOfReading(int64_t recorderMs);

}  // namespace dl
