/*
 * Scales down with a box filter as the lines arrive. put adds each source line into per-colour
 * column sums. Once the band of source lines for the current target row is complete, finishRow
 * averages the sums over each target pixel's columns and clears them. Column bands are precomputed
 * in columnStart_, while row bands are found on the fly with the same rounding.
 */
#include "codec/ScalingTarget.h"

#include <algorithm>

#include "codec/RowLoop.h"

namespace dl {
namespace {

DL_ROW_LOOP void addLine(const uint8_t* __restrict samples, uint32_t* __restrict sums, int count) {
    for (int i = 0; i < count; ++i)
        sums[i] += samples[i];
}

}  // namespace

ScalingTarget::ScalingTarget(uint8_t* picture, size_t rowBytes, int width, int height,
                             int sourceWidth, int sourceHeight, int bytesPerPixel)
    : picture_(picture),
      rowBytes_(rowBytes),
      width_(width),
      height_(height),
      sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      bytesPerPixel_(bytesPerPixel),
      sums_(3 * size_t(sourceWidth), 0),
      columnStart_(size_t(width) + 1) {
    // width + 1 entries, so column x spans columnStart_[x] up to columnStart_[x + 1]: 720 to 360
    // gives 0, 2, 4 … 720.
    for (int x = 0; x <= width; ++x)
        columnStart_[size_t(x)] = firstOf(x, width, sourceWidth);
}

void ScalingTarget::put(int y, const ColourLine& line) {
    uint32_t* sums = sums_.data();
    const size_t columns = size_t(sourceWidth_);
    addLine(line.blue, sums, sourceWidth_);
    addLine(line.green, sums + columns, sourceWidth_);
    addLine(line.red, sums + 2 * columns, sourceWidth_);
    ++bandRows_;
    if (y + 1 < firstOf(row_ + 1, height_, sourceHeight_) && y + 1 < sourceHeight_) return;
    finishRow(row_);
    ++row_;
}

void ScalingTarget::finishRow(int row) {
    uint8_t* out = picture_ + size_t(row) * rowBytes_;
    const uint32_t* sums = sums_.data();
    const size_t columns = size_t(sourceWidth_);
    for (int x = 0; x < width_; ++x) {
        const int first = columnStart_[size_t(x)];
        // At least one column, even if two starts coincide.
        const int end = std::max(columnStart_[size_t(x) + 1], first + 1);
        const int count = (end - first) * bandRows_;
        for (int colour = 0; colour < 3; ++colour) {
            const uint32_t* colourSums = sums + size_t(colour) * columns;
            uint32_t total = 0;
            for (int column = first; column < end; ++column)
                total += colourSums[column];
            out[bytesPerPixel_ * x + colour] =
                static_cast<uint8_t>((total + uint32_t(count) / 2) / uint32_t(count));
        }
        if (bytesPerPixel_ == 4) out[4 * x + 3] = 255;
    }
    // Sums restart at zero for the next band.
    std::fill(sums_.begin(), sums_.end(), 0u);
    bandRows_ = 0;
}

}  // namespace dl
