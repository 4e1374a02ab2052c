#pragma once
// The recorder's packed records, encoded byte for byte: the 26-byte index trailer, the
// 66-byte video index entry, the 60-byte frame header inside a frame record, the 35-byte
// audio index entry and the audio block record. All integers are little-endian except the
// comment segment length of a frame record (big-endian, as in JPEG).
//
// Tests build damaged files by changing these records and encoding them again.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SystemTime.h"

namespace dl::samplecard {

inline constexpr uint32_t kTrailerMagic = 0xFF0000A0;
inline constexpr uint32_t kEntryMagicV1 = 0xEE0000A1;
inline constexpr uint32_t kEntryMagicV2 = 0xDD0000A2;
inline constexpr size_t kTrailerBytes = 26;
inline constexpr size_t kVideoEntryBytes = 66;
inline constexpr size_t kFrameHeaderBytes = 60;
inline constexpr size_t kAudioEntryBytes = 35;
inline constexpr size_t kAudioBlockBytes = 800;

// The last 26 bytes of an index file.
struct IndexTrailer {
    uint32_t magic = kTrailerMagic;
    uint8_t fileAttr = 0;
    uint8_t channelIndex = 0;
    uint8_t eventKind = 0;
    uint8_t formatVersion = 1;
    uint8_t codecKind = 2;
    uint32_t entryCount = 0;
};

// What the recorder stamps on one video frame; both the index entry and the frame
// header carry it.
struct VideoFrameFields {
    SYSTEMTIME time;
    uint8_t frameType = 2;  // 1 JPEG picture, 2 MPEG-4 key frame, 3 predicted frame
    uint8_t recPhase = 1;   // 1 normal, 2 before a trigger, 3 after a trigger, other memo
    int16_t accelX = 0;     // thousandths of g
    int16_t accelY = 0;
    int16_t accelZ = 0;
    uint8_t gpsValid = 0;
    double latitude = 0;   // ddmm.mmmm, negative = south
    double longitude = 0;  // dddmm.mmmm, negative = west
    uint16_t aux16A = 0;   // the frame header keeps only its low byte
    uint16_t aux16B = 0;
    uint16_t aux16C = 0;
    uint8_t carSignals = 0;
    uint8_t aux8B = 0;
    uint8_t triggerKind = 0;
    uint16_t speed = 0;
    uint8_t resolutionCode = 4;  // frame header only
};

struct VideoIndexEntry {
    uint32_t magic = kEntryMagicV1;
    uint8_t attribute = 0;
    uint32_t offset = 0;  // of the frame record in the data file
    uint32_t size = 0;    // of the frame record
    VideoFrameFields frame;
};

struct AudioIndexEntry {
    uint32_t magic = kEntryMagicV2;
    uint8_t attribute = 0;
    uint32_t offset = 0;  // of the block record in the data file
    uint32_t size = 0;    // audio bytes in the block
    SYSTEMTIME time;
};

std::string encodeIndexTrailer(const IndexTrailer& trailer);
std::string encodeVideoIndexEntry(const VideoIndexEntry& entry);
// Entries followed by the trailer.
std::string encodeVideoIndex(const std::vector<VideoIndexEntry>& entries,
                             const IndexTrailer& trailer);

std::string encodeFrameHeader(const VideoFrameFields& frame);
// FF D8 FF FE, the comment length (62), the frame header, then the picture.
std::string encodeFrameRecord(const VideoFrameFields& frame, const std::string& picture);

std::string encodeAudioIndexEntry(const AudioIndexEntry& entry);
std::string encodeAudioIndex(const std::vector<AudioIndexEntry>& entries,
                             const IndexTrailer& trailer);
// FF D8, the block's time, the audio bytes, FF D9.
std::string encodeAudioBlockRecord(const SYSTEMTIME& time, const std::string& samples);

}  // namespace dl::samplecard
