#pragma once

namespace dl {

// The size and pixel layout a picture is rendered in for the pane that shows it. None
// (0 × 0): the picture's own size in BGR24. Otherwise the picture at most that size, scaled
// down on the way where it is larger, in 32-bit pixels (B, G, R, 255 in memory), which a
// window paints without converting.
struct PictureShape {
    int width = 0;
    int height = 0;
    bool native() const { return width <= 0 || height <= 0; }
    bool operator==(const PictureShape&) const = default;
};

}  // namespace dl
