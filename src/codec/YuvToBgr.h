#pragma once
// Colour conversion of the MPEG-4 decoder's planar 4:2:0 pictures to packed BGR24, with
// the decoder library's own fixed-point coefficients (13 fraction bits, video range), so
// the result is the library's own BGR output byte for byte.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dl {

struct YuvPlanes {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int yStride = 0;
    int uvStride = 0;
    // Chroma of an interlaced stream belongs to fields: lines 4k and 4k + 2 share chroma
    // line 2k, lines 4k + 1 and 4k + 3 chroma line 2k + 1.
    bool interlaced = false;
};

// The chroma line that picture line y takes its colour from.
int chromaLineOf(int y, bool interlaced);

class YuvToBgr {
  public:
    // Converts picture line y (width pixels) into target (3 × width bytes).
    void convertLine(const YuvPlanes& planes, int y, int width, uint8_t* target);

  private:
    // The chroma line widened to one sample per pixel, and the three colour lines.
    std::vector<uint8_t> scratch_;
};

}  // namespace dl
