#pragma once
// The input of the frame-record fuzzer: one options byte, then frame records, each after
// its length (two bytes, little-endian); a record cut short by the input's end is kept.
//   options bits 0-2: DeInterlace 0, 1, 2, 3 or 99 (value % 5); bit 3: Deblock 1;
//   bits 4-7: play state (value % 13 + 1)
//   second byte bit 0: JPEG records (else MPEG-4); bits 1-7: the scaled size's divisor

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/DecodedPicture.h"

namespace dl::fuzz {

struct FrameRecordInput {
    PictureOptions options;
    int playState = 1;
    bool jpeg = false;
    int divisor = 1;
    std::vector<std::string_view> records;
};

FrameRecordInput parseFrameRecordInput(const uint8_t* data, size_t size);
std::string formatFrameRecordInput(const FrameRecordInput& input);

}  // namespace dl::fuzz
