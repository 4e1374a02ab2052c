#pragma once
// A moving test picture for sample recordings and round-trip checks: colour bars that
// slide with the frame number, a gradient, and a text line (e.g. the frame time) drawn in a
// 5 × 7 pixel font scaled up so that it survives lossy coding.

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// Packed BGR24 picture, rows top to bottom.
struct BgrPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width × height × 3

    size_t rowBytes() const { return static_cast<size_t>(width) * 3; }
    uint8_t* row(int y) { return pixels.data() + y * rowBytes(); }
    const uint8_t* row(int y) const { return pixels.data() + y * rowBytes(); }
};

// The pattern of one frame; text may hold digits, '.', ':', '-', ' ' and capital letters.
BgrPicture makeTestPattern(int width, int height, int frameNumber, const std::string& text);

// Draws text (the characters makeTestPattern's text may hold) with its top left corner at
// left, top: each dot of the 5 × 7 font a square of scale pixels, light on dark.
void drawPatternText(BgrPicture& picture, const std::string& text, int left, int top, int scale);

// A tall frame rearranged as the recorder stores it: even lines on top, odd lines below.
BgrPicture stackFields(const BgrPicture& frame);

// Peak signal-to-noise ratio in dB of two pictures of the same size (99 when identical).
double psnrDb(const uint8_t* a, const uint8_t* b, size_t bytes);

}  // namespace dl
