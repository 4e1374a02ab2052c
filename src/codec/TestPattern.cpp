/*
 * Builds the moving test picture and helpers for round-trip checks. makeTestPattern allocates a
 * zeroed BGR picture, fillBars paints colour bars that slide with the frame number plus a grey
 * ramp in the bottom quarter, and drawPatternText stamps the caption over it in a scaled bitmap
 * font, centred vertically. stackFields reorders a frame's lines into two fields, and psnrDb
 * compares two byte ranges.
 */
#include "codec/TestPattern.h"

#include <array>
#include <cmath>
#include <cstring>

namespace dl {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kTextScale = 4;

struct Glyph {
    char letter;
    std::array<uint8_t, kGlyphHeight> rows;  // bit 4 is the leftmost column
};

// A 5 × 7 font for the characters a frame caption needs.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
};

// Linear search of the font. Characters it lacks, such as the space, give null; drawPatternText
// skips them but still advances, leaving a gap.
const Glyph* glyphFor(char letter) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;
}

// Eight bars: white, yellow, cyan, green, magenta, red, blue, black (as B, G, R).
constexpr uint8_t kBars[8][3] = {{235, 235, 235}, {16, 235, 235}, {235, 235, 16}, {16, 235, 16},
                                 {235, 16, 235},  {16, 16, 235},  {235, 16, 16},  {16, 16, 16}};

void fillBars(BgrPicture& picture, int frameNumber) {
    // Bars are an eighth of the width and at least one pixel, so the division below never divides
    // by zero on pictures narrower than 8 pixels.
    const int barWidth = picture.width / 8 > 0 ? picture.width / 8 : 1;
    // Column x shows the pattern at x + shift, so each frame moves it 4 pixels left: at frame 10,
    // column 0 shows what column 40 showed at frame 0.
    const int shift = frameNumber * 4;
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = picture.row(y);
        // The bottom quarter is the ramp: for height 480, rows 360 and on.
        const bool gradient = y >= picture.height * 3 / 4;
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* pixel = row + 3 * x;
            if (gradient) {
                const auto level =
                    static_cast<uint8_t>(16 + (x + shift) % picture.width * 219 / picture.width);
                pixel[0] = pixel[1] = pixel[2] = level;
                continue;
            }
            // Bars repeat every 8 bar widths: width 640 (bars of 80), shift 0 and x = 170 give bar
            // 2.
            const uint8_t* bar = kBars[((x + shift) / barWidth) % 8];
            std::memcpy(pixel, bar, 3);
        }
    }
}

}  // namespace

void drawPatternText(BgrPicture& picture, const std::string& text, int left, int top, int scale) {
    // Each character takes six font columns, one of them spacing: 24 pixels apart at scale 4.
    const int advance = (kGlyphWidth + 1) * scale;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = glyphFor(text[i]);
        if (!glyph) continue;
        for (int gy = 0; gy < kGlyphHeight * scale; ++gy) {
            const int y = top + gy;
            // Clipping is per pixel, so text may start at negative coordinates or run past the
            // edges.
            if (y < 0 || y >= picture.height) continue;
            for (int gx = 0; gx < kGlyphWidth * scale; ++gx) {
                const int x = left + static_cast<int>(i) * advance + gx;
                if (x < 0 || x >= picture.width) continue;
                // Dividing the offsets by scale turns each font dot into a scale × scale square.
                const bool on = glyph->rows[gy / scale] & (0x10 >> (gx / scale));
                // The glyph's whole 5 × 7 cell is overwritten, lit dots near white and the rest
                // near black, hiding the bars behind it.
                std::memset(picture.row(y) + 3 * x, on ? 250 : 10, 3);
            }
        }
    }
}

BgrPicture makeTestPattern(int width, int height, int frameNumber, const std::string& text) {
    BgrPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(picture.rowBytes() * height, 0);
    fillBars(picture, frameNumber);
    // For height 480 at scale 4 the text's top is 240 − 14 = 226, 16 pixels from the left.
    drawPatternText(picture, text, 16, height / 2 - kGlyphHeight * kTextScale / 2, kTextScale);
    return picture;
}

BgrPicture stackFields(const BgrPicture& frame) {
    // The copy brings size and pixels; with an odd height the last line stays where it was.
    BgrPicture stacked = frame;
    const int half = frame.height / 2;
    for (int i = 0; i < half; ++i) {
        std::memcpy(stacked.row(i), frame.row(2 * i), frame.rowBytes());
        std::memcpy(stacked.row(half + i), frame.row(2 * i + 1), frame.rowBytes());
    }
    return stacked;
}

double psnrDb(const uint8_t* a, const uint8_t* b, size_t bytes) {
    double squares = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        squares += d * d;
    }
    // No error, or an empty range, returns 99 instead of dividing by zero.
    if (squares == 0 || bytes == 0) return 99.0;
    const double mse = squares / static_cast<double>(bytes);
    // A mean squared error of 6.5 gives 10 × log10(65025 / 6.5), about 40 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace dl
