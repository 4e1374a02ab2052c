#pragma once
// Picture lines as three planes of colour samples (blue, green, red), and the kernels that
// make, combine and pack them. Working on separate colour planes keeps every
// kernel a straight loop over samples that vectorises; each kernel has a portable version
// and, on x86-64, an AVX2 one that gives the same results.

#include <cstddef>
#include <cstdint>

#include "codec/SimdLevel.h"

namespace dl {

struct ColourLine {
    uint8_t* blue = nullptr;
    uint8_t* green = nullptr;
    uint8_t* red = nullptr;
};

// Lines are allocated for this many samples beyond their width, so that vectorised kernels
// may work in whole groups of 32.
constexpr int colourLinePadding(int width) {
    return ((width + 31) & ~31) - width;
}

// Above this weighted comb measure an odd line's pixel is interpolated.
inline constexpr int32_t kCombThreshold = 2916;

struct ColourLineKernels {
    // One picture line from the planar 4:2:0 rows (luma row, and the chroma rows it takes
    // its colour from), with the decoder library's 13-bit video-range coefficients. The
    // rows may be read in whole groups of 16 pixels.
    void (*fromYuv)(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                    ColourLine out);
    // Unpacks width BGR24 pixels.
    void (*fromBgr)(const uint8_t* bgr, int width, ColourLine out);
    // Packs width pixels into BGR24 (exactly 3 × width bytes are written).
    void (*toBgr)(const ColourLine& line, int width, uint8_t* bgr);
    // out = (a + b) / 2, truncated.
    void (*average)(const ColourLine& a, const ColourLine& b, int width, ColourLine out);
    // out = a/4 + b/2 + c/4, each term truncated.
    void (*blend)(const ColourLine& a, const ColourLine& b, const ColourLine& c, int width,
                  ColourLine out);
    // The comb-adaptive interpolation of an odd line: lines[2] is the line, lines[0..4]
    // the lines from two above to two below. A pixel whose comb measure
    // m(y − 1) + 2 m(y) + m(y + 1) exceeds the threshold becomes the average of the pixels
    // above and below; m of a line is, per colour, (above − here) × (below − here) −
    // (above − below)² × 625 / 4096 (integer division), weighted green 6, red 3, blue 1.
    void (*combInterpolate)(const ColourLine lines[5], int width, ColourLine out);
};

const ColourLineKernels& colourLineKernels(SimdLevel level = bestSimdLevel());

namespace colourlines {
extern const ColourLineKernels kPortable;
#if DL_HAVE_AVX2_KERNELS
extern const ColourLineKernels kAvx2;
#endif
}  // namespace colourlines

}  // namespace dl
