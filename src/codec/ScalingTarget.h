#pragma once
// Scaling a picture down on its way out of a LinePass: the lines arrive top to bottom and
// each target pixel becomes the average of the source pixels it covers (a box filter), so a
// pane smaller than the picture gets a picture of its own size without a second pass.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/LinePass.h"

namespace dl {

class ScalingTarget : public LineTarget {
  public:
    // A picture of width × height (rowBytes per line, BGR24 or with bytesPerPixel 4 B, G, R,
    // 255) from source lines of sourceWidth × sourceHeight; the target must not be larger in
    // either direction.
    ScalingTarget(uint8_t* picture, size_t rowBytes, int width, int height, int sourceWidth,
                  int sourceHeight, int bytesPerPixel = 3);
    void put(int y, const ColourLine& line) override;

  private:
    // The first source line or column of target line or column i.
    static int firstOf(int i, int target, int source) { return int(int64_t(i) * source / target); }
    void finishRow(int row);

    uint8_t* picture_;
    size_t rowBytes_;
    int width_, height_, sourceWidth_, sourceHeight_, bytesPerPixel_;
    std::vector<uint32_t> sums_;    // per colour and source column, over the current band
    std::vector<int> columnStart_;  // first source column of each target column (and the end)
    int row_ = 0;                   // the target row being gathered
    int bandRows_ = 0;              // source lines gathered for it
};

}  // namespace dl
