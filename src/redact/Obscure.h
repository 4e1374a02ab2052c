#pragma once
// Makes a region of a picture unreadable: the region is averaged down to a grid of square
// cells as large as its shorter side (at least 8 pixels), one row for a plate, a single
// cell for a face, so each value left is the average of two or three of a plate's
// characters at least, and drawn back either smoothed (blur) or as blocks (pixelation). Only pixels
// inside the region change; an ellipse region changes only the ellipse inside its box.

#include <cstddef>
#include <cstdint>

#include "redact/RedactTracks.h"

namespace dl {

// The grid a region of that size is averaged down to.
struct ObscureGrid {
    int columns = 1;
    int rows = 1;
};
ObscureGrid obscureGridOf(const RedactBox& box);

// A packed BGR24 picture.
void obscureBgr(uint8_t* bgr, size_t rowBytes, int width, int height, const RedactRegion& region,
                RedactStyle style);

// A planar 4:2:0 picture: region in luma pixels; the chroma planes get the same grid over
// the region's half-size box.
void obscureYuv420(uint8_t* y, size_t yStride, uint8_t* u, uint8_t* v, size_t uvStride, int width,
                   int height, const RedactRegion& region, RedactStyle style);

}  // namespace dl
