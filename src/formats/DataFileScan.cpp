/*
 * Rebuilds frame and block lists by walking record markers through a whole in-memory file.
 * scanVideoData hops from frame marker to frame marker, parsing the header past each one and
 * keeping records that pass the filter and have a plausible time; frameOfRecord reads one record's
 * header the same way. scanAudioData hops between block boundaries, reading a time two bytes into
 * each block.
 */
#include "formats/DataFileScan.h"

#include <algorithm>

#include "formats/VideoEntry.h"

namespace dl {

namespace {

constexpr uint32_t kAudioBlockBytes = 800;
// Entries hold 32-bit offsets; records beyond that (files over 4 GB) are not listed.
constexpr size_t kMaxOffset = UINT32_MAX;

// Checks month, day and time ranges only; the year is not checked.
bool headerTimeIsPlausible(const SYSTEMTIME& time) {
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59;
}

bool scannedBlockTimeIsValid(const SYSTEMTIME& time) {
    return time.wYear >= 2000 && time.wYear <= 2050 && time.wMonth <= 12 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59 &&
           time.wMilliseconds <= 999;
}

}  // namespace

VideoScanResult scanVideoData(ByteView file, int frameFilter, int mapType) {
    VideoScanResult result;
    const uint8_t* data = file.data();
    size_t length = file.size();
    size_t pos = findMarker(data, 0, length, kFrameMarker);
    while (pos < length) {
        if (length - pos < 5) break;
        // Starting at pos + 4 skips this record's own marker.
        size_t next = findMarker(data, pos + 4, length, kFrameMarker);
        // With no following marker the record has no size, so the scan stops rather than skips.
        if (next >= length || next > kMaxOffset) break;
        RawVideoEntry header = parseFrameHeader(file.from(pos + kFrameHeaderOffset));
        if (!passesFrameFilter(frameFilter, header.frameType) ||
            !headerTimeIsPlausible(header.time)) {
            // A rejected record still advances pos, so one bad header does not end the scan.
            pos = next;
            continue;
        }
        header.time = frameHeaderTime(header);
        header.offset = uint32_t(pos);
        header.size = uint32_t(next - pos);
        result.frames.push_back(convertVideoEntry(header, mapType));
        // Each accepted record overwrites these, so the last one's values remain.
        result.eventKind = header.triggerKind;
        result.codecKind = header.frameType == 1 ? CodecKind::Jpeg : CodecKind::Mpeg4;
        if (header.recPhase == 1) result.sawNormalPhase = true;
        pos = next;
    }
    return result;
}

std::optional<FRAMEINFOVIDEO> frameOfRecord(ByteView record, int mapType) {
    for (size_t i = 0; i < sizeof kFrameMarker; ++i)
        if (record.u8(i) != kFrameMarker[i]) return std::nullopt;
    RawVideoEntry header = parseFrameHeader(record.from(kFrameHeaderOffset));
    if (!headerTimeIsPlausible(header.time)) return std::nullopt;
    header.time = frameHeaderTime(header);
    header.size = uint32_t(std::min<size_t>(record.size(), UINT32_MAX));
    return convertVideoEntry(header, mapType);
}

AudioScanResult scanAudioData(ByteView file) {
    AudioScanResult result;
    const uint8_t* data = file.data();
    size_t length = file.size();
    size_t pos = 0;
    // Otherwise scanning starts two bytes past the first boundary; with none, foundStart stays
    // false.
    if (file.u8(0) != 0xFF || file.u8(1) != 0xD8 || length < 2) {
        size_t boundary = findMarker(data, 2, length, kBlockBoundary);
        if (boundary >= length) return result;
        pos = boundary + 2;
    }
    result.foundStart = true;
    while (pos < length) {
        size_t boundary = findMarker(data, pos + 4, length, kBlockBoundary);
        if (boundary >= length || boundary > kMaxOffset) break;
        SYSTEMTIME time = file.time(pos + 2);
        // Every block gets the fixed 800-byte size; one with an invalid time is dropped, but the
        // walk goes on.
        if (scannedBlockTimeIsValid(time))
            result.blocks.push_back(FRAMEINFOAUDIO{uint32_t(pos), kAudioBlockBytes, time});
        pos = boundary + 2;
    }
    return result;
}

}  // namespace dl
