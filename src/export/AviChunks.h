#pragma once
// The header and index chunks of an AVI file (RIFF AVI with the OpenDML extension), built
// as byte strings for AviWriter.

#include <cstdint>
#include <string>
#include <vector>

namespace dl::avi {

inline constexpr uint32_t kFlagHasIndex = 0x10;           // AVIF_HASINDEX
inline constexpr uint32_t kFlagIsInterleaved = 0x100;     // AVIF_ISINTERLEAVED
inline constexpr uint32_t kIndexKeyFrame = 0x10;          // AVIIF_KEYFRAME in idx1
inline constexpr uint32_t kNotKeyFrameBit = 0x80000000u;  // in a standard index entry's size
inline constexpr size_t kMainHeaderBytes = 56;
inline constexpr size_t kStreamHeaderBytes = 56;
inline constexpr size_t kSuperIndexHeaderBytes = 24;
inline constexpr size_t kSuperIndexEntryBytes = 16;
inline constexpr size_t kStandardIndexHeaderBytes = 24;
inline constexpr size_t kStandardIndexEntryBytes = 8;
inline constexpr size_t kIdx1EntryBytes = 16;
inline constexpr size_t kDmlhBytes = 248;

// A chunk: id, 32-bit size, payload, and a pad byte when the payload size is odd.
std::string chunk(const std::string& id, const std::string& payload);
// The bytes a chunk of payloadBytes takes in the file.
inline uint64_t chunkBytes(uint64_t payloadBytes) {
    return 8 + payloadBytes + (payloadBytes & 1);
}
// "LIST" with its size and list type; the items follow separately.
std::string listHeader(const std::string& listType, uint32_t itemsBytes);

struct MainHeader {
    uint32_t microSecPerFrame = 0;
    uint32_t maxBytesPerSec = 0;
    uint32_t flags = kFlagHasIndex | kFlagIsInterleaved;
    uint32_t totalFrames = 0;
    uint32_t streams = 0;
    uint32_t suggestedBufferBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
std::string mainHeaderPayload(const MainHeader& header);

struct Rect16 {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct StreamHeader {
    std::string type;     // "vids", "auds", "txts"
    std::string handler;  // "MJPG", "divx", "DRAW"; empty for none
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t length = 0;
    uint32_t suggestedBufferBytes = 0;
    uint32_t quality = 0;
    uint32_t sampleBytes = 0;
    Rect16 frame;
};
std::string streamHeaderPayload(const StreamHeader& header);

// BITMAPINFOHEADER of a 24-bit picture stored with the given compression code.
std::string bitmapInfoPayload(int32_t width, int32_t height, const std::string& compression);
// WAVEFORMATEX of one-channel A-law at 8000 samples per second, in blocks of one second.
std::string aLawFormatPayload();

struct SuperIndexEntry {
    uint64_t offset = 0;    // file position of the standard index chunk
    uint32_t bytes = 0;     // its size with the chunk header
    uint32_t duration = 0;  // samples of the stream it covers
};
// 'indx' payload sized for capacity entries (unused ones zero).
std::string superIndexPayload(const std::string& chunkId,
                              const std::vector<SuperIndexEntry>& entries, size_t capacity);

struct ChunkEntry {
    uint64_t dataOffset = 0;  // file position of the chunk's payload
    uint32_t bytes = 0;       // payload size
    bool key = true;
};
// 'ixNN' chunk for the entries of one stream in one RIFF; offsets relative to baseOffset.
std::string standardIndexChunk(const std::string& indexId, const std::string& chunkId,
                               uint64_t baseOffset, const std::vector<ChunkEntry>& entries);

struct Idx1Entry {
    std::string chunkId;
    uint32_t flags = 0;
    uint32_t offset = 0;  // chunk header position relative to the "movi" list type
    uint32_t bytes = 0;
};
std::string idx1Chunk(const std::vector<Idx1Entry>& entries);

std::string dmlhPayload(uint32_t totalFrames);

}  // namespace dl::avi
