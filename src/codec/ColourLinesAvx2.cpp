#include "codec/ColourLines.h"

#if DL_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace dl::colourlines {
namespace {

// The decoder library's coefficients (see the portable conversion).
constexpr int kLuma = 9535;
constexpr int kBlueFromU = 16531;
constexpr int kGreenFromU = 3203;
constexpr int kGreenFromV = 6660;
constexpr int kRedFromV = 13074;

DL_AVX2 inline __m256i load32(const uint8_t* samples) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples));
}

DL_AVX2 inline void store32(uint8_t* samples, __m256i values) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(samples), values);
}

DL_AVX2 inline __m128i load16(const uint8_t* samples) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}

// A coefficient pair for the multiply-adds of interleaved 16-bit pairs (low, high).
DL_AVX2 inline __m256i pair(int low, int high) {
    return _mm256_set1_epi32(
        static_cast<int>((static_cast<uint32_t>(high) << 16) | static_cast<uint16_t>(low)));
}

// Two runs of sixteen 16-bit samples as 32 bytes in pixel order, clamped to 0..255.
DL_AVX2 inline __m256i bytesOf(__m256i first, __m256i second) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

// Two runs of sixteen 16-bit masks as 32 byte masks in pixel order.
DL_AVX2 inline __m256i maskBytesOf(__m256i first, __m256i second) {
    return _mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), 0xD8);
}

// ---- Conversion from planar 4:2:0 ----

// Sixteen chroma samples widened and each repeated for its two pixels, less 128: the
// chroma of pixels 0..15 and of 16..31.
struct ChromaPairs {
    __m256i first, second;
};

DL_AVX2 inline ChromaPairs chromaPairs(const uint8_t* chroma) {
    const __m128i sixteen = load16(chroma);
    const __m256i offset = _mm256_set1_epi16(128);
    return {_mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(sixteen, sixteen)), offset),
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(sixteen, sixteen)), offset)};
}

// 32-bit sums of sixteen pixels (in the order of the 16-bit unpacks) shifted down by 13
// bits and packed to 16 bits in pixel order.
DL_AVX2 inline __m256i colourOf(__m256i low, __m256i high) {
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 13), _mm256_srai_epi32(high, 13));
}

// Sixteen pixels of the three colours, 16 bits each.
struct Colours16 {
    __m256i blue, green, red;
};

// The colours of sixteen pixels from luma − 16 and chroma − 128: each colour one or two
// multiply-adds of (luma, chroma) pairs, exact in 32 bits.
DL_AVX2 inline Colours16 convert16(__m256i luma, __m256i u, __m256i v) {
    const __m256i blue = pair(kLuma, kBlueFromU);
    const __m256i greenU = pair(kLuma, -kGreenFromU);
    const __m256i greenV = pair(0, -kGreenFromV);
    const __m256i red = pair(kLuma, kRedFromV);
    const __m256i yuLow = _mm256_unpacklo_epi16(luma, u), yuHigh = _mm256_unpackhi_epi16(luma, u);
    const __m256i yvLow = _mm256_unpacklo_epi16(luma, v), yvHigh = _mm256_unpackhi_epi16(luma, v);
    Colours16 colours;
    colours.blue = colourOf(_mm256_madd_epi16(yuLow, blue), _mm256_madd_epi16(yuHigh, blue));
    colours.red = colourOf(_mm256_madd_epi16(yvLow, red), _mm256_madd_epi16(yvHigh, red));
    colours.green = colourOf(
        _mm256_add_epi32(_mm256_madd_epi16(yuLow, greenU), _mm256_madd_epi16(yvLow, greenV)),
        _mm256_add_epi32(_mm256_madd_epi16(yuHigh, greenU), _mm256_madd_epi16(yvHigh, greenV)));
    return colours;
}

DL_AVX2 void fromYuvAvx2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                         ColourLine out) {
    const __m256i sixteen = _mm256_set1_epi16(16);
    for (int x = 0; x < width; x += 32) {
        const __m256i y = load32(luma + x);
        const __m256i firstLuma =
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(y)), sixteen);
        const __m256i secondLuma =
            _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(y, 1)), sixteen);
        const ChromaPairs u = chromaPairs(cb + x / 2);
        const ChromaPairs v = chromaPairs(cr + x / 2);
        const Colours16 first = convert16(firstLuma, u.first, v.first);
        const Colours16 second = convert16(secondLuma, u.second, v.second);
        store32(out.blue + x, bytesOf(first.blue, second.blue));
        store32(out.green + x, bytesOf(first.green, second.green));
        store32(out.red + x, bytesOf(first.red, second.red));
    }
}

// ---- Packing to BGR24 ----

// Shuffle masks that place 16 bytes of one colour into the three 16-byte thirds of 48
// packed BGR bytes (0x80: zero), the same in both halves of a register.
struct PackMasks {
    __m256i masks[3][3];  // [third][colour]
};

DL_AVX2 PackMasks makePackMasks() {
    PackMasks result;
    for (int third = 0; third < 3; ++third)
        for (int colour = 0; colour < 3; ++colour) {
            alignas(32) int8_t bytes[32];
            for (int i = 0; i < 16; ++i) {
                const int position = 16 * third + i;
                bytes[i] = bytes[16 + i] =
                    static_cast<int8_t>(position % 3 == colour ? position / 3 : 0x80);
            }
            result.masks[third][colour] =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
        }
    return result;
}

DL_AVX2 void toBgrAvx2(const ColourLine& line, int width, uint8_t* bgr) {
    static const PackMasks masks = makePackMasks();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // Pixels 0..15 in the low half, 16..31 in the high half of each register.
        const __m256i colours[3] = {load32(line.blue + x), load32(line.green + x),
                                    load32(line.red + x)};
        uint8_t* target = bgr + 3 * x;
        for (int third = 0; third < 3; ++third) {
            __m256i packed = _mm256_setzero_si256();
            for (int colour = 0; colour < 3; ++colour)
                packed = _mm256_or_si256(
                    packed, _mm256_shuffle_epi8(colours[colour], masks.masks[third][colour]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16 * third),
                             _mm256_castsi256_si128(packed));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 48 + 16 * third),
                             _mm256_extracti128_si256(packed, 1));
        }
    }
    if (x < width) {
        const ColourLine rest{line.blue + x, line.green + x, line.red + x};
        kPortable.toBgr(rest, width - x, bgr + 3 * x);
    }
}

// ---- Averages and blends ----

// (a + b) / 2 of bytes, truncated.
DL_AVX2 inline __m256i averageDown(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b),
                           _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// Bytes shifted right by one or two bits.
DL_AVX2 inline __m256i half(__m256i a) {
    return _mm256_and_si256(_mm256_srli_epi16(a, 1), _mm256_set1_epi8(0x7F));
}

DL_AVX2 inline __m256i quarter(__m256i a) {
    return _mm256_and_si256(_mm256_srli_epi16(a, 2), _mm256_set1_epi8(0x3F));
}

DL_AVX2 void averageAvx2(const ColourLine& a, const ColourLine& b, int width, ColourLine out) {
    for (int x = 0; x < width; x += 32) {
        store32(out.blue + x, averageDown(load32(a.blue + x), load32(b.blue + x)));
        store32(out.green + x, averageDown(load32(a.green + x), load32(b.green + x)));
        store32(out.red + x, averageDown(load32(a.red + x), load32(b.red + x)));
    }
}

DL_AVX2 inline __m256i blend3(const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    return _mm256_add_epi8(_mm256_add_epi8(quarter(load32(a)), half(load32(b))),
                           quarter(load32(c)));
}

DL_AVX2 void blendAvx2(const ColourLine& a, const ColourLine& b, const ColourLine& c, int width,
                       ColourLine out) {
    for (int x = 0; x < width; x += 32) {
        store32(out.blue + x, blend3(a.blue + x, b.blue + x, c.blue + x));
        store32(out.green + x, blend3(a.green + x, b.green + x, c.green + x));
        store32(out.red + x, blend3(a.red + x, b.red + x, c.red + x));
    }
}

// ---- Comb-adaptive interpolation ----

// Sixteen pixels of a line: its three colours widened to 16 bits.
struct Pixels16 {
    __m256i blue, green, red;
};

// Pixels x..x + 15 of a line, widened.
DL_AVX2 inline Pixels16 widen(const ColourLine& line, int x) {
    return {_mm256_cvtepu8_epi16(load16(line.blue + x)),
            _mm256_cvtepu8_epi16(load16(line.green + x)),
            _mm256_cvtepu8_epi16(load16(line.red + x))};
}

// The comb measure of sixteen pixels as two halves of 32-bit sums (pixels 0-3 and 8-11,
// then 4-7 and 12-15: the order of the 16-bit unpacks).
struct Measure16 {
    __m256i low, high;
};

// (a − b)² × 625 / 4096 for differences of at most 255: the high half of (100 (a − b))².
DL_AVX2 inline __m256i squareTerm(__m256i a, __m256i b) {
    const __m256i scaled = _mm256_mullo_epi16(_mm256_sub_epi16(a, b), _mm256_set1_epi16(100));
    return _mm256_mulhi_epi16(scaled, scaled);
}

// Per colour (above − here) × (below − here) − squareTerm, weighted 1 (blue), 6 (green),
// 3 (red): three multiply-adds of interleaved pairs.
DL_AVX2 Measure16 combMeasure(const Pixels16& above, const Pixels16& here, const Pixels16& below) {
    const __m256i upBlue = _mm256_sub_epi16(above.blue, here.blue);
    const __m256i downBlue = _mm256_sub_epi16(below.blue, here.blue);
    const __m256i upGreen = _mm256_sub_epi16(above.green, here.green);
    const __m256i downGreen = _mm256_sub_epi16(below.green, here.green);
    const __m256i upRed = _mm256_sub_epi16(above.red, here.red);
    const __m256i downRed = _mm256_sub_epi16(below.red, here.red);
    const __m256i squareBlue = squareTerm(above.blue, below.blue);
    const __m256i squareGreen = squareTerm(above.green, below.green);
    const __m256i squareRed = squareTerm(above.red, below.red);
    const __m256i sixDownGreen = _mm256_mullo_epi16(downGreen, _mm256_set1_epi16(6));
    const __m256i threeDownRed = _mm256_mullo_epi16(downRed, _mm256_set1_epi16(3));
    const __m256i minusOne = _mm256_set1_epi16(-1);
    const __m256i squareWeights = pair(-6, -3);
    Measure16 measure;
    measure.low = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(upBlue, upGreen),
                                           _mm256_unpacklo_epi16(downBlue, sixDownGreen)),
                         _mm256_madd_epi16(_mm256_unpacklo_epi16(upRed, squareBlue),
                                           _mm256_unpacklo_epi16(threeDownRed, minusOne))),
        _mm256_madd_epi16(_mm256_unpacklo_epi16(squareGreen, squareRed), squareWeights));
    measure.high = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(upBlue, upGreen),
                                           _mm256_unpackhi_epi16(downBlue, sixDownGreen)),
                         _mm256_madd_epi16(_mm256_unpackhi_epi16(upRed, squareBlue),
                                           _mm256_unpackhi_epi16(threeDownRed, minusOne))),
        _mm256_madd_epi16(_mm256_unpackhi_epi16(squareGreen, squareRed), squareWeights));
    return measure;
}

// m(y − 1) + 2 m(y) + m(y + 1) above the threshold, as a mask.
DL_AVX2 inline __m256i exceeds(__m256i before, __m256i at, __m256i after) {
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(before, after), _mm256_add_epi32(at, at));
    return _mm256_cmpgt_epi32(sum, _mm256_set1_epi32(kCombThreshold));
}

// The 16-bit mask of the sixteen pixels from x whose comb measure exceeds the threshold.
DL_AVX2 __m256i combMask(const ColourLine lines[5], int x) {
    Pixels16 p[5];
    for (int i = 0; i < 5; ++i)
        p[i] = widen(lines[i], x);
    const Measure16 before = combMeasure(p[0], p[1], p[2]);
    const Measure16 at = combMeasure(p[1], p[2], p[3]);
    const Measure16 after = combMeasure(p[2], p[3], p[4]);
    return _mm256_packs_epi32(exceeds(before.low, at.low, after.low),
                              exceeds(before.high, at.high, after.high));
}

// Absolute difference of unsigned bytes.
DL_AVX2 inline __m256i byteDistance(__m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

// The largest colour difference between two lines' pixels (32 pixels).
DL_AVX2 inline __m256i largestStep(const ColourLine& a, const ColourLine& b, int x) {
    return _mm256_max_epu8(byteDistance(load32(a.blue + x), load32(b.blue + x)),
                           _mm256_max_epu8(byteDistance(load32(a.green + x), load32(b.green + x)),
                                           byteDistance(load32(a.red + x), load32(b.red + x))));
}

DL_AVX2 inline __m256i interpolated(const uint8_t* here, const uint8_t* above, const uint8_t* below,
                                    __m256i combs) {
    return _mm256_blendv_epi8(load32(here), averageDown(load32(above), load32(below)), combs);
}

DL_AVX2 void combInterpolateAvx2(const ColourLine lines[5], int width, ColourLine out) {
    // A pixel can only comb where some colour changes by more than 8 between two of the
    // five lines next to each other: otherwise each product is at most 8 × 8, every measure
    // at most 10 × 64 and their weighted sum at most 4 × 640, below the threshold.
    const __m256i couldComb = _mm256_set1_epi8(8);
    const ColourLine& above = lines[1];
    const ColourLine& here = lines[2];
    const ColourLine& below = lines[3];
    for (int x = 0; x < width; x += 32) {
        const __m256i steps = _mm256_max_epu8(
            _mm256_max_epu8(largestStep(lines[0], above, x), largestStep(above, here, x)),
            _mm256_max_epu8(largestStep(here, below, x), largestStep(below, lines[4], x)));
        const __m256i candidates = _mm256_subs_epu8(steps, couldComb);
        if (_mm256_testz_si256(candidates, candidates)) {
            store32(out.blue + x, load32(here.blue + x));
            store32(out.green + x, load32(here.green + x));
            store32(out.red + x, load32(here.red + x));
            continue;
        }
        const __m256i combs = maskBytesOf(combMask(lines, x), combMask(lines, x + 16));
        store32(out.blue + x, interpolated(here.blue + x, above.blue + x, below.blue + x, combs));
        store32(out.green + x,
                interpolated(here.green + x, above.green + x, below.green + x, combs));
        store32(out.red + x, interpolated(here.red + x, above.red + x, below.red + x, combs));
    }
}

}  // namespace

const ColourLineKernels kAvx2 = {fromYuvAvx2, kPortable.fromBgr, toBgrAvx2,
                                 averageAvx2, blendAvx2,         combInterpolateAvx2};

}  // namespace dl::colourlines

#endif
