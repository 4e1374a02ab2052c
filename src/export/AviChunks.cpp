/*
 * Builds the byte strings of an AVI file's headers and indexes. chunk wraps any payload with its
 * id, its size and a pad byte. The payload builders produce fixed layouts whose lengths match the
 * header's byte constants: 56-byte main and stream headers, a 40-byte bitmap header, the OpenDML
 * super index and standard index, the idx1 index and the dmlh header. Nothing here writes to a
 * file; the caller places the strings and supplies the offsets they refer to.
 */
#include "export/AviChunks.h"

#include "export/RiffBytes.h"

namespace dl::avi {

using namespace dl::riff;

std::string chunk(const std::string& id, const std::string& payload) {
    std::string out;
    // Reserves the full chunk length: 8 header bytes, the payload and its pad.
    out.reserve(chunkBytes(payload.size()));
    putFourCc(out, id);
    // The size counts the payload alone, not the pad byte: a 5-byte payload records 5 and takes 14
    // bytes.
    putU32(out, uint32_t(payload.size()));
    out += payload;
    if (payload.size() & 1) out.push_back('\0');
    return out;
}

std::string listHeader(const std::string& listType, uint32_t itemsBytes) {
    std::string out;
    putFourCc(out, "LIST");
    // The list size counts the 4-byte list type plus the items, but not the LIST id or the size
    // field itself.
    putU32(out, itemsBytes + 4);
    putFourCc(out, listType);
    return out;
}

std::string mainHeaderPayload(const MainHeader& header) {
    std::string out;
    // Ten 32-bit fields and 16 reserved bytes make 56 bytes, matching kMainHeaderBytes.
    putU32(out, header.microSecPerFrame);
    putU32(out, header.maxBytesPerSec);
    putU32(out, 0);  // padding granularity
    putU32(out, header.flags);
    putU32(out, header.totalFrames);
    putU32(out, 0);  // initial frames
    putU32(out, header.streams);
    putU32(out, header.suggestedBufferBytes);
    putU32(out, header.width);
    putU32(out, header.height);
    out.append(16, '\0');  // reserved
    return out;
}

std::string streamHeaderPayload(const StreamHeader& header) {
    std::string out;
    putFourCc(out, header.type);
    // An empty handler writes four zero bytes in place of a code.
    if (header.handler.empty())
        putU32(out, 0);
    else
        putFourCc(out, header.handler);
    putU32(out, 0);  // flags
    putU16(out, 0);  // priority
    putU16(out, 0);  // language
    putU32(out, 0);  // initial frames
    // The stream runs at rate / scale samples per second, for example rate 30000 and scale 1001
    // for about 29.97 frames.
    putU32(out, header.scale);
    putU32(out, header.rate);
    putU32(out, 0);  // start
    putU32(out, header.length);
    putU32(out, header.suggestedBufferBytes);
    putU32(out, header.quality);
    putU32(out, header.sampleBytes);
    // The frame rectangle's four 16-bit fields bring the payload to 56 bytes.
    putU16(out, uint16_t(header.frame.left));
    putU16(out, uint16_t(header.frame.top));
    putU16(out, uint16_t(header.frame.right));
    putU16(out, uint16_t(header.frame.bottom));
    return out;
}

std::string bitmapInfoPayload(int32_t width, int32_t height, const std::string& compression) {
    std::string out;
    putU32(out, 40);
    putU32(out, uint32_t(width));
    putU32(out, uint32_t(height));
    putU16(out, 1);   // planes
    putU16(out, 24);  // bits per pixel
    putFourCc(out, compression);
    // The picture size counts 3 bytes a pixel with no row padding: 640 × 480 gives 921600.
    putU32(out, uint32_t(width) * uint32_t(height) * 3);
    out.append(16, '\0');  // resolution and palette counts
    return out;
}

std::string aLawFormatPayload() {
    std::string out;
    putU16(out, 6);     // WAVE_FORMAT_ALAW
    putU16(out, 1);     // channels
    putU32(out, 8000);  // samples per second
    putU32(out, 8000);  // bytes per second
    putU16(out, 8000);  // block align: one second
    putU16(out, 8);     // bits per sample
    putU16(out, 0);     // extra bytes
    return out;
}

std::string superIndexPayload(const std::string& chunkId,
                              const std::vector<SuperIndexEntry>& entries, size_t capacity) {
    std::string out;
    // The header takes 24 bytes before the entries: 2, 1, 1, 4, 4 and 12 reserved.
    putU16(out, 4);  // longs per entry
    putU8(out, 0);   // sub type
    putU8(out, 0);   // AVI_INDEX_OF_INDEXES
    putU32(out, uint32_t(entries.size()));
    putFourCc(out, chunkId);
    out.append(12, '\0');
    for (const SuperIndexEntry& entry : entries) {
        putU64(out, entry.offset);
        putU32(out, entry.bytes);
        putU32(out, entry.duration);
    }
    // Unused slots are zero-filled so the payload length depends on capacity, not on how many
    // entries are filled: capacity 32 gives 24 + 32 × 16 = 536 bytes. More entries than capacity
    // add no padding.
    size_t unused = capacity > entries.size() ? capacity - entries.size() : 0;
    out.append(unused * kSuperIndexEntryBytes, '\0');
    return out;
}

std::string standardIndexChunk(const std::string& indexId, const std::string& chunkId,
                               uint64_t baseOffset, const std::vector<ChunkEntry>& entries) {
    std::string payload;
    payload.reserve(kStandardIndexHeaderBytes + entries.size() * kStandardIndexEntryBytes);
    putU16(payload, 2);  // longs per entry
    putU8(payload, 0);   // sub type
    putU8(payload, 1);   // AVI_INDEX_OF_CHUNKS
    putU32(payload, uint32_t(entries.size()));
    putFourCc(payload, chunkId);
    // Entries store 32-bit offsets from baseOffset, so every payload must lie less than 4 GiB
    // after it.
    putU64(payload, baseOffset);
    putU32(payload, 0);
    for (const ChunkEntry& entry : entries) {
        putU32(payload, uint32_t(entry.dataOffset - baseOffset));
        // A non-key chunk sets the top bit of its size, so sizes must stay below 2^31.
        putU32(payload, entry.bytes | (entry.key ? 0 : kNotKeyFrameBit));
    }
    return chunk(indexId, payload);
}

std::string idx1Chunk(const std::vector<Idx1Entry>& entries) {
    std::string payload;
    payload.reserve(entries.size() * kIdx1EntryBytes);
    for (const Idx1Entry& entry : entries) {
        // Each entry takes 16 bytes, and its offset is 32-bit.
        putFourCc(payload, entry.chunkId);
        putU32(payload, entry.flags);
        putU32(payload, entry.offset);
        putU32(payload, entry.bytes);
    }
    return chunk("idx1", payload);
}

std::string dmlhPayload(uint32_t totalFrames) {
    std::string out;
    putU32(out, totalFrames);
    // Only the total frame count is set; the rest of the 248 bytes stays zero.
    out.append(kDmlhBytes - 4, '\0');
    return out;
}

}  // namespace dl::avi
