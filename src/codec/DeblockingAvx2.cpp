/*
 * Vectorised AVX2 parts of the deblocking filter: filterRowEdgeAvx2 filters one horizontal edge of
 * a plane 32 columns at a time, and transposeBlocks turns a region on its side in 16 × 16 blocks
 * so that vertical edges can go through the same row kernel. For each group of columns the edge
 * kernel loads the ten rows around the edge and counts flat neighbour differences per column. Flat
 * columns go to the byte-wide low-pass cascade and the others to the step reduction, which works
 * on 16-bit lanes. Both paths only blend into copies of rows v1..v8, which are then stored back
 * whole.
 */
#include "codec/DeblockingKernels.h"

#if DL_HAVE_AVX2_KERNELS
#include <immintrin.h>

#include <cstddef>

namespace dl::deblocking {
namespace {

// 16 lanes of 16 bits: one edge sample for 16 columns.
using Lanes = __m256i;

// Divides by 8, rounding to nearest with halves away from zero, by working on the magnitude and
// restoring the sign: −12 gives (12 + 4) >> 3 = 2, then −2, and 3 gives 0. A zero x stays zero
// because the sign instruction zeroes lanes where x is zero.
DL_AVX2 inline Lanes roundedEighth(Lanes x) {
    const Lanes magnitude =
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_abs_epi16(x), _mm256_set1_epi16(4)), 3);
    return _mm256_sign_epi16(magnitude, x);
}

// 2 (a − d) − 5 (b − c): the slope measure [2 −5 5 −2] · [a b c d].
DL_AVX2 inline Lanes slope(Lanes a, Lanes b, Lanes c, Lanes d) {
    const Lanes outer = _mm256_sub_epi16(a, d);
    const Lanes inner = _mm256_sub_epi16(b, c);
    // Computes 5 × inner as (inner << 2) + inner. With widened bytes the slope stays within ±1785,
    // far inside 16 bits.
    const Lanes fiveInner = _mm256_add_epi16(_mm256_slli_epi16(inner, 2), inner);
    return _mm256_sub_epi16(_mm256_add_epi16(outer, outer), fiveInner);
}

DL_AVX2 inline bool anyLane(Lanes mask) {
    // testz reports that no bit is set, so this is true when any lane's mask is set; callers use
    // it to skip work that no column needs.
    return !_mm256_testz_si256(mask, mask);
}

// The step across other edges, for 16 of the columns widened to 16 bits: v4 and v5 move
// toward each other.
DL_AVX2 void reduceSteps(const Lanes v[10], Lanes quantiser, Lanes candidates, Lanes& v4,
                         Lanes& v5) {
    // The outputs start as the inputs, so lanes that are not applied, and the early return, leave
    // v4 and v5 unchanged.
    v4 = v[4];
    v5 = v[5];
    const Lanes across = roundedEighth(slope(v[3], v[4], v[5], v[6]));
    const Lanes acrossSize = _mm256_abs_epi16(across);
    // Only candidate lanes whose rounded step is strictly below QP are filtered; the signed
    // compare holds because both values are small and non-negative.
    const Lanes apply = _mm256_and_si256(candidates, _mm256_cmpgt_epi16(quantiser, acrossSize));
    if (!anyLane(apply)) return;
    const Lanes before = roundedEighth(slope(v[1], v[2], v[3], v[4]));
    const Lanes after = roundedEighth(slope(v[5], v[6], v[7], v[8]));
    const Lanes smallest = _mm256_min_epi16(
        acrossSize, _mm256_min_epi16(_mm256_abs_epi16(before), _mm256_abs_epi16(after)));
    // Pulls the step toward the smallest of the three slopes while keeping the sign of the step:
    // change = sign(across) · smallest − across. This is zero when the step is itself the
    // smallest, and it is largest when a neighbouring block is flat.
    const Lanes change = _mm256_sub_epi16(_mm256_sign_epi16(smallest, across), across);
    // Worked example with v1..v8 = 10 10 10 10 20 20 20 20: across = round(30 / 8) = 4, before =
    // after = 0, change = −4, shift = round(−20 / 8) = −3 and limit = −5, so v4 becomes 13 and v5
    // becomes 17.
    Lanes shift = roundedEighth(_mm256_add_epi16(_mm256_slli_epi16(change, 2), change));
    const Lanes difference = _mm256_sub_epi16(v[4], v[5]);
    // Half the difference, truncated toward zero.
    const Lanes limit =
        _mm256_srai_epi16(_mm256_add_epi16(difference, _mm256_srli_epi16(difference, 15)), 1);
    const Lanes zero = _mm256_setzero_si256();
    // Clamps the shift between zero and the half difference, whatever its sign, so v4 and v5 may
    // meet but never cross; a difference of −5 gives a limit of (−5 + 1) >> 1 = −2.
    shift = _mm256_min_epi16(shift, _mm256_max_epi16(zero, limit));
    shift = _mm256_max_epi16(shift, _mm256_min_epi16(zero, limit));
    // blendv selects by the top bit of each byte, and the masks are all ones or zero per 16-bit
    // lane, so whole lanes are taken.
    v4 = _mm256_blendv_epi8(v4, _mm256_sub_epi16(v[4], shift), apply);
    v5 = _mm256_blendv_epi8(v5, _mm256_add_epi16(v[5], shift), apply);
}

// Absolute difference of unsigned bytes.
DL_AVX2 inline __m256i byteDistance(__m256i a, __m256i b) {
    // Each saturating subtraction is zero in one direction, so their OR is |a − b|.
    return _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
}

// a < b for unsigned bytes, as a mask.
DL_AVX2 inline __m256i bytesBelow(__m256i a, __m256i b) {
    // max(a, b) == a means a ≥ b, and inverting that mask gives a < b without any signed compare.
    return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(a, b), a), _mm256_set1_epi8(-1));
}

// (a + b) / 2 rounded down.
DL_AVX2 inline __m256i averageDown(__m256i a, __m256i b) {
    // avg_epu8 computes (a + b + 1) / 2, which rounds up. Subtracting the low bit of a ^ b, set
    // when a + b is odd, rounds down instead: 3 and 4 give 4 − 1 = 3.
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b),
                           _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// The low-pass filter of flat edges on bytes, 32 columns at once, as the cascade of
// averages that the portable filter uses.
DL_AVX2 void smoothFlatEdges(const __m256i v[10], __m256i quantiser, __m256i apply,
                             __m256i out[8]) {
    // Beyond the edge, v0 and v9 are used only where they differ from v1 and v8 by less than QP;
    // otherwise v1 and v8 are repeated.
    const __m256i p0 =
        _mm256_blendv_epi8(v[1], v[0], bytesBelow(byteDistance(v[1], v[0]), quantiser));
    const __m256i p9 =
        _mm256_blendv_epi8(v[8], v[9], bytesBelow(byteDistance(v[8], v[9]), quantiser));
    __m256i p[16];  // p[m + 3] for m = −3..12
    // Pads v1..v8 with four copies of p0 before and of p9 after, so the nine taps around any n in
    // 1..8 are read without bounds checks.
    for (int m = -3; m <= 12; ++m)
        p[m + 3] = m < 1 ? p0 : (m > 8 ? p9 : v[m]);
    for (int n = 1; n <= 8; ++n) {
        const __m256i* c = p + n + 3;
        const __m256i outer =
            _mm256_avg_epu8(_mm256_avg_epu8(c[-4], c[4]), _mm256_avg_epu8(c[-3], c[3]));
        const __m256i inner =
            _mm256_avg_epu8(_mm256_avg_epu8(c[-2], c[2]), _mm256_avg_epu8(c[-1], c[1]));
        // outer weighs its four samples 1/4 each; averaging with c[0] makes that 1/8 and 1/2; the
        // final average with inner gives 1/16 to the outer four, 1/8 to the inner four and 1/4 to
        // c[0]. These are the 1 1 2 2 4 2 2 1 1 / 16 taps, rounded up in each pairwise step and
        // down in the last.
        const __m256i smoothed = averageDown(_mm256_avg_epu8(outer, c[0]), inner);
        // Only the apply lanes take the smoothed value; elsewhere out keeps what it held.
        out[n - 1] = _mm256_blendv_epi8(out[n - 1], smoothed, apply);
    }
}

}  // namespace

// The quantisers of the 32 columns from x (macroblocks of 8 or 16 samples).
DL_AVX2 inline __m256i quantisersAt(const EdgeQuantisers& quantisers, int x) {
    // Luma macroblocks span 16 columns, so each 128-bit half takes one quantiser; otherwise each
    // 64-bit quarter covers 8 columns and takes its own.
    if (quantisers.shift == 4)
        return _mm256_setr_m128i(_mm_set1_epi8(static_cast<char>(quantisers.at(x))),
                                 _mm_set1_epi8(static_cast<char>(quantisers.at(x + 16))));
    // Multiplying a byte value by this copies it into all eight bytes without carries, so 12
    // becomes 0x0C in each byte.
    constexpr long long kEveryByte = 0x0101010101010101;
    return _mm256_setr_epi64x(quantisers.at(x) * kEveryByte, quantisers.at(x + 8) * kEveryByte,
                              quantisers.at(x + 16) * kEveryByte,
                              quantisers.at(x + 24) * kEveryByte);
}

DL_AVX2 void filterRowEdgeAvx2(uint8_t* data, int stride, int width, int y,
                               const EdgeQuantisers& quantisers) {
    // top is row y − kReach, so v0..v9 are rows y − 5 to y + 4 and the edge lies between v4 and
    // v5. All ten rows must be inside the buffer.
    uint8_t* top = data + static_cast<ptrdiff_t>(y - kReach) * stride;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i flatDifference = _mm256_set1_epi8(kFlatDifference);
    // The last step may run past width into the padding that the stride must provide.
    for (int x = 0; x < width; x += 32) {
        __m256i v[10], out[8];
        for (int i = 0; i < 10; ++i)
            v[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i * stride + x));
        for (int i = 0; i < 8; ++i)
            out[i] = v[i + 1];
        __m256i flatCount = zero;
        for (int i = 0; i < 9; ++i) {
            const __m256i distance = byteDistance(v[i], v[i + 1]);
            const __m256i small =
                _mm256_cmpeq_epi8(_mm256_min_epu8(distance, flatDifference), distance);
            // small is all ones (−1) where a neighbour difference is at most kFlatDifference, so
            // subtracting it counts the flat differences, 0..9 per column.
            flatCount = _mm256_sub_epi8(flatCount, small);
        }
        // The signed byte compare holds because the counts stay below 10.
        const __m256i flat = _mm256_cmpgt_epi8(flatCount, _mm256_set1_epi8(kFlatCount - 1));
        const __m256i quantiser = quantisersAt(quantisers, x);
        if (anyLane(flat)) {
            __m256i high = v[1], low = v[1];
            for (int i = 2; i <= 8; ++i) {
                high = _mm256_max_epu8(high, v[i]);
                low = _mm256_min_epu8(low, v[i]);
            }
            // Smoothing also needs v1..v8 to span less than 2 QP; with quantisers of 1..31 the
            // byte sum 2 QP cannot wrap.
            const __m256i smooth = _mm256_and_si256(
                flat,
                bytesBelow(_mm256_sub_epi8(high, low), _mm256_add_epi8(quantiser, quantiser)));
            if (anyLane(smooth)) smoothFlatEdges(v, quantiser, smooth, out);
        }
        // Flat columns that fail the span test are left unchanged; they never fall back to the
        // step reduction.
        const __m256i notFlat = _mm256_xor_si256(flat, _mm256_set1_epi8(-1));
        if (anyLane(notFlat)) {
            // Widened in the interleaved order of the unpacks; packing restores the columns.
            Lanes lowHalf[10], highHalf[10], low4, low5, high4, high5;
            for (int i = 0; i < 10; ++i) {
                // Unpacking with zero widens the bytes but takes bytes 0..7 and 8..15 of each
                // 128-bit lane separately, so the two halves interleave the columns.
                lowHalf[i] = _mm256_unpacklo_epi8(v[i], zero);
                highHalf[i] = _mm256_unpackhi_epi8(v[i], zero);
            }
            reduceSteps(lowHalf, _mm256_unpacklo_epi8(quantiser, zero),
                        _mm256_unpacklo_epi8(notFlat, notFlat), low4, low5);
            reduceSteps(highHalf, _mm256_unpackhi_epi8(quantiser, zero),
                        _mm256_unpackhi_epi8(notFlat, notFlat), high4, high5);
            // packus saturates to 0..255, but the new v4 and v5 lie between the old ones, so
            // nothing is clipped.
            out[3] = _mm256_blendv_epi8(out[3], _mm256_packus_epi16(low4, high4), notFlat);
            out[4] = _mm256_blendv_epi8(out[4], _mm256_packus_epi16(low5, high5), notFlat);
        }
        // Rows y − 4 to y + 3 are stored for every column; unfiltered columns write back their own
        // bytes.
        for (int i = 1; i <= 8; ++i)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(top + i * stride + x), out[i - 1]);
    }
}

namespace {

// Turns 16 rows of a register type on their side: after the call, vectors[j] holds column
// j of the rows (in each 128-bit lane separately for 256-bit registers). Each stage doubles
// the run of rows that lie side by side for one column.
template <class Vector, class Ops>
DL_AVX2 inline void transposeRegisters(Vector vectors[16], Ops ops) {
    // Interleaves bytes of row pairs, then 16-bit units of pairs, then 32-bit units, and the
    // 64-bit stage joins the two halves into all 16 rows of one column.
    Vector pairs[8][2], quads[4][4], octets[2][8];
    for (int k = 0; k < 8; ++k) {
        pairs[k][0] = ops.low8(vectors[2 * k], vectors[2 * k + 1]);
        pairs[k][1] = ops.high8(vectors[2 * k], vectors[2 * k + 1]);
    }
    for (int m = 0; m < 4; ++m)
        for (int q = 0; q < 4; ++q)
            quads[m][q] = q % 2 == 0 ? ops.low16(pairs[2 * m][q / 2], pairs[2 * m + 1][q / 2])
                                     : ops.high16(pairs[2 * m][q / 2], pairs[2 * m + 1][q / 2]);
    for (int n = 0; n < 2; ++n)
        for (int o = 0; o < 8; ++o)
            octets[n][o] = o % 2 == 0 ? ops.low32(quads[2 * n][o / 2], quads[2 * n + 1][o / 2])
                                      : ops.high32(quads[2 * n][o / 2], quads[2 * n + 1][o / 2]);
    for (int j = 0; j < 16; ++j)
        vectors[j] = j % 2 == 0 ? ops.low64(octets[0][j / 2], octets[1][j / 2])
                                : ops.high64(octets[0][j / 2], octets[1][j / 2]);
}

// Unpack128 and Unpack256 supply the same steps for both register widths, so transposeRegisters
// serves both; the 256-bit unpacks stay within each 128-bit lane.
struct Unpack128 {
    __m128i low8(__m128i a, __m128i b) const { return _mm_unpacklo_epi8(a, b); }
    __m128i high8(__m128i a, __m128i b) const { return _mm_unpackhi_epi8(a, b); }
    __m128i low16(__m128i a, __m128i b) const { return _mm_unpacklo_epi16(a, b); }
    __m128i high16(__m128i a, __m128i b) const { return _mm_unpackhi_epi16(a, b); }
    __m128i low32(__m128i a, __m128i b) const { return _mm_unpacklo_epi32(a, b); }
    __m128i high32(__m128i a, __m128i b) const { return _mm_unpackhi_epi32(a, b); }
    __m128i low64(__m128i a, __m128i b) const { return _mm_unpacklo_epi64(a, b); }
    __m128i high64(__m128i a, __m128i b) const { return _mm_unpackhi_epi64(a, b); }
};

struct Unpack256 {
    DL_AVX2 __m256i low8(__m256i a, __m256i b) const { return _mm256_unpacklo_epi8(a, b); }
    DL_AVX2 __m256i high8(__m256i a, __m256i b) const { return _mm256_unpackhi_epi8(a, b); }
    DL_AVX2 __m256i low16(__m256i a, __m256i b) const { return _mm256_unpacklo_epi16(a, b); }
    DL_AVX2 __m256i high16(__m256i a, __m256i b) const { return _mm256_unpackhi_epi16(a, b); }
    DL_AVX2 __m256i low32(__m256i a, __m256i b) const { return _mm256_unpacklo_epi32(a, b); }
    DL_AVX2 __m256i high32(__m256i a, __m256i b) const { return _mm256_unpackhi_epi32(a, b); }
    DL_AVX2 __m256i low64(__m256i a, __m256i b) const { return _mm256_unpacklo_epi64(a, b); }
    DL_AVX2 __m256i high64(__m256i a, __m256i b) const { return _mm256_unpackhi_epi64(a, b); }
};

// One block of 16 × 16 bytes.
DL_AVX2 void transposeBlock(const uint8_t* source, int sourceStride, uint8_t* target,
                            int targetStride) {
    __m128i rows[16];
    for (int k = 0; k < 16; ++k)
        rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k * sourceStride));
    transposeRegisters(rows, Unpack128{});
    for (int j = 0; j < 16; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + j * targetStride), rows[j]);
}

// Two blocks side by side, one in each half of the registers.
DL_AVX2 void transposeBlockPair(const uint8_t* source, int sourceStride, uint8_t* target,
                                int targetStride) {
    __m256i rows[16];
    for (int k = 0; k < 16; ++k)
        rows[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + k * sourceStride));
    transposeRegisters(rows, Unpack256{});
    // Lane 0 of rows[j] holds column j of the left block and lane 1 column j of the right block,
    // so they go to target rows j and 16 + j.
    for (int j = 0; j < 16; ++j) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + j * targetStride),
                         _mm256_castsi256_si128(rows[j]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + (16 + j) * targetStride),
                         _mm256_extracti128_si256(rows[j], 1));
    }
}

}  // namespace

// Writes source block (x, y) to target position (y, x). The target needs roundUpTo16(width) rows
// of at least roundUpTo16(height) bytes, and the source is read out to the padded size.
DL_AVX2 void transposeBlocks(const uint8_t* source, int sourceStride, uint8_t* target,
                             int targetStride, int width, int height) {
    const int paddedWidth = (width + 15) & ~15;
    const int paddedHeight = (height + 15) & ~15;
    for (int y = 0; y < paddedHeight; y += 16) {
        const uint8_t* band = source + static_cast<ptrdiff_t>(y) * sourceStride;
        int x = 0;
        // Pairs of blocks take the 256-bit path, and a trailing odd block of 16 columns takes the
        // 128-bit one: a width of 48 gives one pair and one single block.
        for (; x + 32 <= paddedWidth; x += 32)
            transposeBlockPair(band + x, sourceStride,
                               target + static_cast<ptrdiff_t>(x) * targetStride + y, targetStride);
        if (x < paddedWidth)
            transposeBlock(band + x, sourceStride,
                           target + static_cast<ptrdiff_t>(x) * targetStride + y, targetStride);
    }
}

}  // namespace dl::deblocking

#endif
