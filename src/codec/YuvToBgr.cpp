/*
 * Converts one line of a planar 4:2:0 picture to packed BGR24 in three passes over contiguous
 * arrays: the chroma line is widened to full width, the three colour components are computed in
 * fixed point, then they are interleaved into the target. convertLine keeps these arrays in the
 * object between calls, so calls on one object must not run at the same time.
 */
#include "codec/YuvToBgr.h"

#include "codec/RowLoop.h"

namespace dl {
namespace {

constexpr int kFractionBits = 13;

// The decoder library's coefficients: (uint16_t)(c × 2^13 + 0.5).
constexpr int fixedPoint(double coefficient) {
    // The cast truncates after the rounding: 1.164 × 8192 + 0.5 = 9535.99, so kLuma is 9535.
    return static_cast<int>(static_cast<uint16_t>(coefficient * (1 << kFractionBits) + 0.5));
}

constexpr int kLuma = fixedPoint(1.164);
constexpr int kBlueFromU = fixedPoint(2.018);
constexpr int kGreenFromU = fixedPoint(0.391);
constexpr int kGreenFromV = fixedPoint(0.813);
constexpr int kRedFromV = fixedPoint(1.596);

inline uint8_t clampToByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

DL_ROW_LOOP void widenChroma(const uint8_t* __restrict half, uint8_t* __restrict full, int width) {
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i) {
        full[2 * i] = half[i];
        full[2 * i + 1] = half[i];
    }
    // An odd width has one pixel left over, which takes the next chroma sample: width 5 gives
    // full[4] = half[2].
    if (width % 2) full[width - 1] = half[pairs];
}

// The three colour components of a line into three arrays: (luma + chroma term) >> 13,
// clamped. Contiguous arrays only, so the loop vectorises.
DL_ROW_LOOP void componentRows(const uint8_t* __restrict y, const uint8_t* __restrict u,
                               const uint8_t* __restrict v, uint8_t* __restrict b,
                               uint8_t* __restrict g, uint8_t* __restrict r, int width) {
    for (int x = 0; x < width; ++x) {
        // Video range: luma 16 gives 0, and 235 gives 219 × 9535 >> 13 = 254.
        const int luma = kLuma * (y[x] - 16);
        const int cu = u[x] - 128;
        const int cv = v[x] - 128;
        // Chroma terms can push a sum below 0 or past 255 × 2^13; the clamp pins such pixels to 0
        // or 255.
        b[x] = clampToByte((luma + kBlueFromU * cu) >> kFractionBits);
        g[x] = clampToByte((luma - kGreenFromU * cu - kGreenFromV * cv) >> kFractionBits);
        r[x] = clampToByte((luma + kRedFromV * cv) >> kFractionBits);
    }
}

DL_ROW_LOOP void interleaveRow(const uint8_t* __restrict b, const uint8_t* __restrict g,
                               const uint8_t* __restrict r, uint8_t* __restrict bgr, int width) {
    for (int x = 0; x < width; ++x) {
        bgr[3 * x] = b[x];
        bgr[3 * x + 1] = g[x];
        bgr[3 * x + 2] = r[x];
    }
}

}  // namespace

int chromaLineOf(int y, bool interlaced) {
    return interlaced ? (y / 4) * 2 + (y % 2) : y / 2;
}

void YuvToBgr::convertLine(const YuvPlanes& planes, int y, int width, uint8_t* target) {
    const size_t pixels = static_cast<size_t>(width);
    // One buffer cut into five arrays of one line each; resize only reallocates when a wider line
    // arrives.
    scratch_.resize(5 * pixels);
    uint8_t* u = scratch_.data();
    uint8_t* v = u + pixels;
    uint8_t* b = v + pixels;
    uint8_t* g = b + pixels;
    uint8_t* r = g + pixels;
    // Computed in size_t so that line number times stride cannot overflow int on large pictures.
    const size_t chroma = static_cast<size_t>(chromaLineOf(y, planes.interlaced)) *
                          static_cast<size_t>(planes.uvStride);
    widenChroma(planes.u + chroma, u, width);
    widenChroma(planes.v + chroma, v, width);
    const uint8_t* luma = planes.y + static_cast<size_t>(y) * static_cast<size_t>(planes.yStride);
    componentRows(luma, u, v, b, g, r, width);
    interleaveRow(b, g, r, target, width);
}

}  // namespace dl
