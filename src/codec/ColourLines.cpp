/*
 * Portable versions of the colour-line kernels, each a plain loop over one plane's samples,
 * gathered into the kPortable table. colourLineKernels returns the AVX2 table only when it was
 * built in and that level is asked for; any other level gets kPortable.
 */
#include "codec/ColourLines.h"

#include "codec/RowLoop.h"

namespace dl {
namespace colourlines {
namespace {

constexpr int kFractionBits = 13;

// The decoder library's coefficients: (uint16_t)(c × 2^13 + 0.5).
constexpr int fixedPoint(double coefficient) {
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

DL_ROW_LOOP void fromYuv(const uint8_t* __restrict luma, const uint8_t* __restrict cb,
                         const uint8_t* __restrict cr, int width, ColourLine out) {
    for (int x = 0; x < width; ++x) {
        // Each chroma sample serves two neighbouring pixels, hence x / 2. Example: luma 235 with
        // neutral chroma (128) gives 9535 × 219 = 2088165, shifted down 13 bits to 254 for all
        // three colours.
        const int y = kLuma * (luma[x] - 16);
        const int u = cb[x / 2] - 128;
        const int v = cr[x / 2] - 128;
        out.blue[x] = clampToByte((y + kBlueFromU * u) >> kFractionBits);
        out.green[x] = clampToByte((y - kGreenFromU * u - kGreenFromV * v) >> kFractionBits);
        out.red[x] = clampToByte((y + kRedFromV * v) >> kFractionBits);
    }
}

DL_ROW_LOOP void fromBgr(const uint8_t* __restrict bgr, int width, ColourLine out) {
    for (int x = 0; x < width; ++x) {
        out.blue[x] = bgr[3 * x];
        out.green[x] = bgr[3 * x + 1];
        out.red[x] = bgr[3 * x + 2];
    }
}

DL_ROW_LOOP void toBgr(const ColourLine& line, int width, uint8_t* __restrict bgr) {
    for (int x = 0; x < width; ++x) {
        bgr[3 * x] = line.blue[x];
        bgr[3 * x + 1] = line.green[x];
        bgr[3 * x + 2] = line.red[x];
    }
}

DL_ROW_LOOP void averagePlane(const uint8_t* __restrict a, const uint8_t* __restrict b,
                              uint8_t* __restrict out, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<uint8_t>((a[x] + b[x]) >> 1);
}

void average(const ColourLine& a, const ColourLine& b, int width, ColourLine out) {
    averagePlane(a.blue, b.blue, out.blue, width);
    averagePlane(a.green, b.green, out.green, width);
    averagePlane(a.red, b.red, out.red, width);
}

DL_ROW_LOOP void blendPlane(const uint8_t* __restrict a, const uint8_t* __restrict b,
                            const uint8_t* __restrict c, uint8_t* __restrict out, int width) {
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<uint8_t>((a[x] >> 2) + (b[x] >> 1) + (c[x] >> 2));
}

void blend(const ColourLine& a, const ColourLine& b, const ColourLine& c, int width,
           ColourLine out) {
    blendPlane(a.blue, b.blue, c.blue, out.blue, width);
    blendPlane(a.green, b.green, c.green, out.green, width);
    blendPlane(a.red, b.red, c.red, out.red, width);
}

// One colour's term of the comb measure.
inline int32_t combTerm(int above, int here, int below) {
    // The product is positive only when here lies above both neighbours or below both; the scaled
    // square lowers it when above and below differ. Example: 100, 50, 100 gives 50 × 50 − 0 =
    // 2500.
    const int32_t squared = (above - below) * (above - below);
    return (above - here) * (below - here) - ((squared * 625) >> 12);
}

inline int32_t combMeasure(const ColourLine& above, const ColourLine& here, const ColourLine& below,
                           int x) {
    return combTerm(above.blue[x], here.blue[x], below.blue[x]) +
           6 * combTerm(above.green[x], here.green[x], below.green[x]) +
           3 * combTerm(above.red[x], here.red[x], below.red[x]);
}

void combInterpolate(const ColourLine lines[5], int width, ColourLine out) {
    const ColourLine& above = lines[1];
    const ColourLine& here = lines[2];
    const ColourLine& below = lines[3];
    for (int x = 0; x < width; ++x) {
        // The middle measure counts twice; lines[0] and lines[4] enter only the outer ones.
        // Example: 100, 50, 100 in every colour and line gives 2500 × 10 = 25000 for m(y), far
        // above 2916.
        const int32_t measure = combMeasure(lines[0], above, here, x) +
                                2 * combMeasure(above, here, below, x) +
                                combMeasure(here, below, lines[4], x);
        // The comparison is strict: a measure of exactly 2916 keeps the pixel.
        const bool combs = measure > kCombThreshold;
        out.blue[x] =
            combs ? static_cast<uint8_t>((above.blue[x] + below.blue[x]) >> 1) : here.blue[x];
        out.green[x] =
            combs ? static_cast<uint8_t>((above.green[x] + below.green[x]) >> 1) : here.green[x];
        out.red[x] = combs ? static_cast<uint8_t>((above.red[x] + below.red[x]) >> 1) : here.red[x];
    }
}

}  // namespace

// Entries must follow the member order of ColourLineKernels.
const ColourLineKernels kPortable = {fromYuv, fromBgr, toBgr, average, blend, combInterpolate};

}  // namespace colourlines

const ColourLineKernels& colourLineKernels(SimdLevel level) {
#if DL_HAVE_AVX2_KERNELS
    // Without the AVX2 build, every level falls through to the portable table.
    if (level == SimdLevel::Avx2) return colourlines::kAvx2;
#endif
    (void)level;
    return colourlines::kPortable;
}

}  // namespace dl
