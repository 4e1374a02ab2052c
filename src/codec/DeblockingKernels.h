#pragma once
// The vectorised kernels of the deblocking filter (see Deblocking.h for the filter itself).

#include <cstdint>

#include "codec/SimdLevel.h"

namespace dl::deblocking {

// Samples on each side of an edge that the filter reads (v0..v4 | v5..v9).
inline constexpr int kReach = 5;
// A neighbour difference within this is flat; this many flat differences make a flat edge.
inline constexpr int kFlatDifference = 2;
inline constexpr int kFlatCount = 6;

// The quantisers along an edge: the samples of each macroblock (1 << shift of them) share
// one value; consecutive macroblocks' values lie step apart, and beyond count macroblocks
// the last value goes on.
struct EdgeQuantisers {
    const uint8_t* values;
    int step;
    int shift;
    int count;

    int at(int sample) const {
        const int block = sample >> shift;
        return values[(block < count ? block : count - 1) * step];
    }
};

#if DL_HAVE_AVX2_KERNELS
// Filters the edge between rows y − 1 and y for the columns [0, roundUpTo32(width)).
void filterRowEdgeAvx2(uint8_t* data, int stride, int width, int y,
                       const EdgeQuantisers& quantisers);
// Transposes the region roundUpTo16(width) × roundUpTo16(height) in blocks of 16 × 16.
void transposeBlocks(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride,
                     int width, int height);
#endif

}  // namespace dl::deblocking
