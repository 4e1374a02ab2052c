/*
 * Packs and unpacks the frame-record fuzzer's input. parseFrameRecordInput reads two setting
 * bytes, then length-prefixed records whose views point into the caller's buffer, so that buffer
 * must outlive the result. formatFrameRecordInput writes the same layout back, so the seed writer
 * can build inputs that the parser reads as they were meant.
 */
#include "FrameRecordInput.h"

#include <algorithm>

namespace dl::fuzz {
namespace {

// Bits 0-2 of the first byte hold an index into this table, not the setting itself;
// formatFrameRecordInput finds the index again with std::find.
constexpr int kDeInterlace[] = {0, 1, 2, 3, 99};

}  // namespace

FrameRecordInput parseFrameRecordInput(const uint8_t* data, size_t size) {
    FrameRecordInput input;
    // With fewer than two bytes the defaults stay: playState 1, MPEG-4, divisor 1 and no records.
    if (size < 2) return input;
    // The three-bit value is taken modulo 5, so 5, 6 and 7 wrap to indexes 0, 1 and 2; for example
    // 6 picks index 1, which is setting 1.
    input.options.deInterlace = kDeInterlace[(data[0] & 7) % 5];
    input.options.deblock = (data[0] >> 3) & 1;
    // The high nibble 0-15 becomes 1-13; for example 14 gives 14 % 13 + 1 = 2.
    input.playState = (data[0] >> 4) % 13 + 1;
    input.jpeg = data[1] & 1;
    input.divisor = 1 + (data[1] >> 1) % 8;
    size_t at = 2;
    while (at + 2 <= size) {
        // The length is little-endian and clipped to the bytes left, so a record cut short keeps
        // what it has. The loop ends when fewer than two bytes remain, which drops a lone trailing
        // byte.
        const size_t length = std::min<size_t>(data[at] | size_t(data[at + 1]) << 8, size - at - 2);
        input.records.emplace_back(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
    }
    return input;
}

std::string formatFrameRecordInput(const FrameRecordInput& input) {
    std::string bytes(2, '\0');
    const int* mode =
        std::find(std::begin(kDeInterlace), std::end(kDeInterlace), input.options.deInterlace);
    // The shift puts playState 1-13 as 0-12 in bits 4-7.
    bytes[0] = char((mode - kDeInterlace) | (input.options.deblock ? 8 : 0) |
                    ((input.playState - 1) << 4));
    // Divisor 1-8 is stored as 0-7 in bits 1-3.
    bytes[1] = char((input.jpeg ? 1 : 0) | ((input.divisor - 1) << 1));
    for (std::string_view record : input.records) {
        // The length field has two bytes, so a longer record is cut to 65535 bytes.
        const size_t length = std::min<size_t>(record.size(), 0xFFFF);
        bytes += char(length & 0xFF);
        bytes += char(length >> 8);
        bytes.append(record.substr(0, length));
    }
    return bytes;
}

}  // namespace dl::fuzz
