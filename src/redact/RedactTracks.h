#pragma once
// Tracks of regions to hide over a camera's pictures: what the user marked (keys) and how
// the region gets from one key to the next (moved in a straight line, or followed by a
// tracker). Boxes are in the camera's picture pixels as shown (single fields line-doubled);
// times are play milliseconds (local time), as the recording's own frame times.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dl {

enum class RedactShape { Box, Ellipse };

// How a region is made unreadable: averaged down to a few samples and then smoothed
// (Blur) or shown as coarse blocks (Pixelate).
enum class RedactStyle { Blur, Pixelate };

struct RedactBox {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const RedactBox&, const RedactBox&) = default;
};

struct RedactKey {
    int64_t timeMs = 0;
    RedactBox box;
    friend bool operator==(const RedactKey&, const RedactKey&) = default;
};

struct RedactTrack {
    int camera = 0;  // 0 front, 1 interior, 2 rear (1 to 3 in the file)
    bool follow = false;
    RedactShape shape = RedactShape::Box;
    std::vector<RedactKey> keys;  // at least one, in time order, times distinct
    // Where the region ends (after the last key); absent: a followed region ends where
    // the tracker loses it, a moved one at its last key (with one key: never).
    std::optional<int64_t> endMs;
    friend bool operator==(const RedactTrack&, const RedactTrack&) = default;
};

struct RedactTracks {
    std::vector<RedactTrack> tracks;
};

// One region to hide in one picture.
struct RedactRegion {
    RedactBox box;
    RedactShape shape = RedactShape::Box;
};

// One region as the viewer draws it over a picture: which track it belongs to (its index
// in the file) and whether the user has chosen that track.
struct ShownRegion {
    RedactRegion region;
    size_t track = 0;
    bool selected = false;
};

// The overlap of two boxes: intersection over union, 0 when either is empty.
double overlapOf(const RedactBox& a, const RedactBox& b);

// "YYYY.MM.DD hh:mm:ss.mmm" of play milliseconds, and back (nullopt when the text is not
// such a time or names no real date).
std::string redactTimeText(int64_t timeMs);
std::optional<int64_t> parseRedactTime(const std::string& text);

}  // namespace dl
