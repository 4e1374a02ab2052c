/*
 * Builds a whole 16-bit PCM WAVE file in one string: a 44-byte header, then the samples, every
 * number little-endian.
 */
#include "codec/WaveFile.h"

namespace dl {
namespace {

// Lowest byte first, as RIFF stores its numbers.
void putU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string makeWaveFile(const std::vector<int16_t>& samples, int samplesPerSecond, int channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // Counts everything after these eight bytes: the 36 header bytes that follow plus the data.
    putU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, static_cast<uint16_t>(channels));
    putU32(out, static_cast<uint32_t>(samplesPerSecond));
    // Byte rate and block align: 44100 samples per second in stereo give 176400 bytes per second
    // and 4 bytes per frame.
    putU32(out, static_cast<uint32_t>(samplesPerSecond * channels * 2));
    putU16(out, static_cast<uint16_t>(channels * 2));
    putU16(out, 16);
    out += "data";
    putU32(out, dataBytes);
    out.reserve(out.size() + dataBytes);
    for (int16_t sample : samples)
        putU16(out, static_cast<uint16_t>(sample));
    return out;
}

}  // namespace dl
