#pragma once
// Deblocking of decoded MPEG-4 pictures: the edges of the 8 × 8 blocks, where coarse
// quantising leaves visible steps, are smoothed in the luma and chroma planes.
//
// Each block edge is looked at across ten samples v0..v9 (the edge lies between v4 and v5)
// with the quantiser QP of the macroblock below or to the right of it:
// - a flat neighbourhood (at least six of the nine neighbour differences within ±2) whose
//   samples v1..v8 span less than 2 QP is low-pass filtered over v1..v8 (taps 1 1 2 2 4 2 2
//   1 1 / 16; beyond the edge samples v0 and v9 stand in when within QP of v1 and v8);
// - elsewhere a step across the edge that is smaller than QP is reduced by moving v4 and v5
//   toward each other, no further than their half difference and never beyond what the
//   neighbouring blocks' own slopes allow.
// Vertical edges are filtered first (bands of rows are transposed so that both passes work
// on rows), then horizontal edges; the edge between two stacked fields is left alone.

#include <cstdint>
#include <vector>

#include "codec/SimdLevel.h"

namespace dl {

// Sizes rounded up to whole groups of 16 or 32 samples.
constexpr int roundUpTo16(int value) {
    return (value + 15) & ~15;
}
constexpr int roundUpTo32(int value) {
    return (value + 31) & ~31;
}

// One plane of samples. The kernels work on whole groups of samples: the buffer must hold
// roundUpTo16(height) rows of stride ≥ roundUpTo32(width) bytes (the padding's contents do
// not matter and may change).
struct Plane {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Quantiser of each 16 × 16 macroblock of the luma plane (8 × 8 of the chroma planes), as
// the decoder reports it for the last decoded picture.
struct QuantiserTable {
    int columns = 0;
    int rows = 0;
    std::vector<uint8_t> values;  // row by row, 1..31

    bool empty() const { return values.empty(); }
};

class Deblocker {
  public:
    // Filters the block edges of the three planes of a 4:2:0 picture in place. With
    // stackedFields the planes hold two fields one above the other.
    void run(const Plane& luma, const Plane& cb, const Plane& cr, const QuantiserTable& quantisers,
             bool stackedFields, SimdLevel level = bestSimdLevel());

  private:
    // macroblockShift: log2 of the macroblock size in this plane (4 luma, 3 chroma).
    void filterPlane(const Plane& plane, int macroblockShift, const QuantiserTable& quantisers,
                     bool stackedFields, SimdLevel level);

    std::vector<uint8_t> band_;         // a band of rows turned on its side
    std::vector<int> horizontalEdges_;  // the rows of the horizontal edges of a plane
};

}  // namespace dl
