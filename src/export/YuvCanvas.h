#pragma once
// Drawing into a planar 4:2:0 picture (limited range, BT.601), the form H.264 takes, so an
// exported frame is composed without converting every camera picture to BGR and back:
// pictures as the recorder's decoder leaves them (stacked fields woven and blended, single
// fields line-doubled), BGR pictures converted, black areas, and an overlay of
// premultiplied ARGB pixels (the burned-in texts) blended on top.

#include <cstddef>
#include <cstdint>

#include "codec/YuvToBgr.h"
#include "export/Mp4Composition.h"

namespace dl {

struct YuvFrame {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int yStride = 0;
    int uvStride = 0;
    int width = 0;  // even
    int height = 0;
};

// Rectangles below have even positions and sizes and lie inside the frame.
void fillBlack(YuvFrame& frame, const CanvasRect& rect);

// A decoded picture of width × storedHeight at rect (rect.width = width): from 480 lines on
// two stacked fields, woven into frame order and, with blendFields, de-interlaced by
// blending each line with its neighbours (1-2-1); below half the width in height a single
// field with its lines doubled (rect.height = 2 × storedHeight); otherwise as it is.
void placeDecodedPlanes(const YuvPlanes& planes, int width, int storedHeight, bool blendFields,
                        YuvFrame& frame, const CanvasRect& rect);

// A BGR24 picture of rect's size (rowBytes apart) converted into rect.
void placeBgr(const uint8_t* bgr, size_t rowBytes, YuvFrame& frame, const CanvasRect& rect);

// Premultiplied ARGB32 pixels (as QImage::Format_ARGB32_Premultiplied keeps them in memory:
// B, G, R, A bytes) of rect's size, rowBytes apart, blended over rect.
void blendPremultiplied(const uint8_t* argb, size_t rowBytes, YuvFrame& frame,
                        const CanvasRect& rect);

}  // namespace dl
