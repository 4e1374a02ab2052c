#pragma once
// The MPEG-4 decoder's planar 4:2:0 pictures. They are converted to BGR24 line by line
// (YuvFrameSource in LinePass.h) with the decoder library's own fixed-point coefficients
// (13 fraction bits, video range), so the result is the library's own BGR output byte for
// byte.

#include <cstdint>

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
inline int chromaLineOf(int y, bool interlaced) {
    return interlaced ? (y / 4) * 2 + (y % 2) : y / 2;
}

}  // namespace dl
