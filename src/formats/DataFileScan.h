#pragma once
// Rebuilding the frame lists of a data file that has no usable index, by walking its
// record markers. Both scans work on a whole file in memory (a read-only mapping).

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/FrameInfo.h"
#include "formats/RecordBytes.h"

namespace dl {

struct VideoScanResult {
    std::vector<FRAMEINFOVIDEO> frames;
    uint8_t eventKind = 0;                   // triggerKind of the last accepted record
    CodecKind codecKind = CodecKind::Mpeg4;  // from the last accepted record's frameType
    bool sawNormalPhase = false;             // some accepted record had recPhase 1
};

// Frame records start with FF D8 FF FE; a record ends where the next one starts, so the
// last record of the file (no marker after it) is not listed.
VideoScanResult scanVideoData(ByteView file, int frameFilter, int mapType);

// The frame data of one whole frame record (a memo's still is one): its header read as a
// data-file scan reads it; none when the bytes do not start a frame record or its time is
// impossible.
std::optional<FRAMEINFOVIDEO> frameOfRecord(ByteView record, int mapType);

struct AudioScanResult {
    bool foundStart = false;  // false: no record start at all
    std::vector<FRAMEINFOAUDIO> blocks;
};

// Block records start with FF D8 and meet at FF D9 FF D8; a file that does not begin with
// FF D8 starts at its first boundary. Every block is listed with 800 audio bytes; the last
// block of the file (no boundary after it) is not listed.
AudioScanResult scanAudioData(ByteView file);

}  // namespace dl
