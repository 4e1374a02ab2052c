#pragma once
// The G-sensor graph's samples, made from what is loaded: one per frame of a drive (within
// the span of the key channel's current file) or one per log record.

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/CInfoLogFile.h"
#include "formats/FrameInfo.h"

namespace dl {

class CDriveRecInfo;

// One sample per frame or log record.
struct GSample {
    uint8_t valid = 0;  // 0: no sensor data
    float x = 0, y = 0, z = 0;
    int64_t timeMs = 0;  // play milliseconds
    uint8_t kind = 0;    // frame type 1..3, or the log record's kind
    uint8_t channel = 0;
    bool flagged = false;  // a log record to mark with a diamond
};

enum class GSensorSource { None, Drive, Log };

// Every channel's frames within the span of the key channel's current file, by time (empty
// when that channel has no current file).
std::vector<GSample> driveGraphSamples(const CDriveRecInfo& drive);
// One sample per record of the loaded logs, in load order; the records the recorder marked
// (a kind other than 0, as the KML export's events) are flagged.
std::vector<GSample> logGraphSamples(const std::vector<std::unique_ptr<CInfoLogFile>>& logs);
// A log record as the position the play clock shows (no per-frame acceleration).
FRAMEINFOVIDEO positionOfLogRecord(const LogRecord& record);

}  // namespace dl
