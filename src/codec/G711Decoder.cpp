/*
 * Expands G.711 A-law bytes to 16-bit PCM through a 256-entry table built once at static
 * initialisation, and gathers the A-law payload of a file of block records. alawPayloadOfBlocks
 * finds the first record, then for each one takes the bytes between its 18-byte header and the FF
 * D9 that recordEnd locates, and steps over that FF D9 to the next record. Decode writes into a
 * buffer owned by each decoder object, so one call's samples are overwritten by the next.
 */
#include "codec/G711Decoder.h"

#include <algorithm>

namespace dl {
namespace {

constexpr size_t kBlockHeaderBytes = 18;  // FF D8 and the time stamp
constexpr size_t kRecorderBlockBytes = 800;

int16_t expandAlaw(uint8_t code) {
    const int value = code ^ 0x55;
    const int segment = (value >> 4) & 7;
    const int step = value & 0x0F;
    // The G.711 expansion: code 0xD5 gives value 0x80, segment 0, step 0, magnitude 8, and with
    // bit 7 set the sample is +8; code 0x55 gives −8.
    const int magnitude = segment == 0 ? step * 16 + 8 : (step * 16 + 264) << (segment - 1);
    return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

bool isBoundary(std::string_view file, size_t pos) {
    return pos + 4 <= file.size() && static_cast<uint8_t>(file[pos]) == 0xFF &&
           static_cast<uint8_t>(file[pos + 1]) == 0xD9 &&
           static_cast<uint8_t>(file[pos + 2]) == 0xFF &&
           static_cast<uint8_t>(file[pos + 3]) == 0xD8;
}

bool isRecordStart(std::string_view file, size_t pos) {
    return pos + 2 <= file.size() && static_cast<uint8_t>(file[pos]) == 0xFF &&
           static_cast<uint8_t>(file[pos + 1]) == 0xD8;
}

// Position of the FF D9 that ends the record whose audio starts at audioStart.
size_t recordEnd(std::string_view file, size_t audioStart) {
    // The usual record holds exactly 800 audio bytes, so that spot is tried first: audioStart 18
    // expects FF D9 at 818.
    const size_t fixedEnd = audioStart + kRecorderBlockBytes;
    const bool fixedEndsHere = fixedEnd + 2 <= file.size() &&
                               static_cast<uint8_t>(file[fixedEnd]) == 0xFF &&
                               static_cast<uint8_t>(file[fixedEnd + 1]) == 0xD9;
    if (fixedEndsHere) return fixedEnd;
    // Otherwise the first FF D9 FF D8 after the audio start ends the record; failing that, an FF
    // D9 closing the file, or else the file end itself.
    for (size_t pos = audioStart; pos + 4 <= file.size(); ++pos)
        if (isBoundary(file, pos)) return pos;
    const bool trailerAtEnd = file.size() >= audioStart + 2 &&
                              static_cast<uint8_t>(file[file.size() - 2]) == 0xFF &&
                              static_cast<uint8_t>(file[file.size() - 1]) == 0xD9;
    return trailerAtEnd ? file.size() - 2 : file.size();
}

}  // namespace

const G711Decoder::Table G711Decoder::kTable;

G711Decoder::Table::Table() {
    for (int i = 0; i < 256; ++i)
        values[i] = expandAlaw(static_cast<uint8_t>(i));
}

G711Decoder::G711Decoder() : buffer_(kBufferSamples, 0) {}

const int16_t* G711Decoder::Decode(const uint8_t* alaw, size_t count) {
    // Clamped to the buffer's 16000 samples so a larger count cannot write past it.
    count = std::min(count, kBufferSamples);
    for (size_t i = 0; i < count; ++i)
        buffer_[i] = kTable.values[alaw[i]];
    return buffer_.data();
}

std::vector<uint8_t> alawPayloadOfBlocks(std::string_view file) {
    std::vector<uint8_t> alaw;
    size_t pos = 0;
    // When the file does not open with FF D8, everything up to the first FF D9 FF D8 is skipped
    // and pos lands on its FF D8; with no boundary pos ends within the last byte, so no record is
    // read.
    if (!isRecordStart(file, 0)) {
        while (pos + 4 <= file.size() && !isBoundary(file, pos))
            ++pos;
        pos += 2;  // the FF D8 of the first boundary
    }
    while (isRecordStart(file, pos) && pos + kBlockHeaderBytes <= file.size()) {
        const size_t audioStart = pos + kBlockHeaderBytes;
        const size_t end = recordEnd(file, audioStart);
        alaw.insert(alaw.end(), file.begin() + audioStart, file.begin() + end);
        // Steps over the FF D9; when the record ran to the file end this passes the end and the
        // start test stops the loop, as it does when no FF D8 follows.
        pos = end + 2;
    }
    return alaw;
}

}  // namespace dl
