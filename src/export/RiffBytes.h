#pragma once
// Little-endian packing of RIFF fields into a byte string.

#include <algorithm>
#include <cstdint>
#include <string>

namespace dl::riff {

inline void putU8(std::string& out, uint8_t value) {
    out.push_back(char(value));
}
inline void putU16(std::string& out, uint16_t value) {
    putU8(out, uint8_t(value));
    putU8(out, uint8_t(value >> 8));
}
inline void putU32(std::string& out, uint32_t value) {
    putU16(out, uint16_t(value));
    putU16(out, uint16_t(value >> 16));
}
inline void putU64(std::string& out, uint64_t value) {
    putU32(out, uint32_t(value));
    putU32(out, uint32_t(value >> 32));
}
// Four characters, as written in the file ("RIFF", "00dc").
inline void putFourCc(std::string& out, const char (&code)[5]) {
    out.append(code, 4);
}
inline void putFourCc(std::string& out, const std::string& code) {
    out.append(code.substr(0, 4));
    out.append(4 - std::min<size_t>(code.size(), 4), ' ');
}
inline std::string u32Bytes(uint32_t value) {
    std::string out;
    putU32(out, value);
    return out;
}

}  // namespace dl::riff
