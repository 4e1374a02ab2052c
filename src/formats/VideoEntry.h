#pragma once
// A video frame's fields as the index entry (66 bytes) or the frame header (60 bytes)
// store them, and their conversion into FRAMEINFOVIDEO.

#include <cstdint>

#include "formats/FrameInfo.h"
#include "formats/RecordBytes.h"

namespace dl {

inline constexpr size_t kVideoEntryBytes = 66;
inline constexpr size_t kFrameHeaderBytes = 60;
inline constexpr size_t kFrameHeaderOffset = 6;  // after FF D8 FF FE and the length

struct RawVideoEntry {
    uint32_t magic = 0;
    uint8_t attribute = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    SYSTEMTIME time;
    uint8_t frameType = 0;
    uint8_t recPhase = 0;
    int16_t accelX = 0;
    int16_t accelY = 0;
    int16_t accelZ = 0;
    uint8_t gpsValid = 0;
    double latitude = 0;
    double longitude = 0;
    uint16_t aux16A = 0;
    uint16_t aux16B = 0;
    uint16_t aux16C = 0;
    uint8_t carSignals = 0;
    uint8_t aux8B = 0;
    uint8_t triggerKind = 0;
    uint16_t speed = 0;
};

RawVideoEntry parseVideoIndexEntry(ByteView entry);

// The frame header of a record (time fields still as stored: years since 2000, no day of
// week); offset and size are left 0.
RawVideoEntry parseFrameHeader(ByteView header);

// The header's time as a full time stamp: year + 2000, a month or day of 0 read as 1,
// normalised through the local calendar (which fills the day of week).
SYSTEMTIME frameHeaderTime(const RawVideoEntry& header);

// Entries that decode on their own (frameType 1 or 2) pass any filter; filters of 1000 or
// more drop the others.
bool passesFrameFilter(int frameFilter, uint8_t frameType);

// The index entries' silent check: a plausible date and time and frameType 1-3.
bool hasPlausibleTimeAndType(const RawVideoEntry& entry);

// mapType is the viewer's MapType setting: 2 and 3 limit valid positions to the
// recorder's home map area.
FRAMEINFOVIDEO convertVideoEntry(const RawVideoEntry& entry, int mapType);

}  // namespace dl
