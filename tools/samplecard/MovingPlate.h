#pragma once
// A number-plate-like patch that moves across one camera's sample pictures, for testing the
// hiding of plates: a dark plate with a light border and characters, going in a straight
// line from one place to another over a stretch of time, optionally passing behind a grey
// post (a short occlusion). Its true place at any time is known, so an export's hiding can be
// checked against it.
//
//   MovingPlate plate{.channel = 0, .startMs = start, .endMs = start + 6000, ...};
//   options.pictures = codecPictures(80, movingPlateDrawing(plate));

#include <cstdint>
#include <optional>
#include <string>

#include "codec/TestPattern.h"
#include "samplecard/CodecPictures.h"

namespace dl::samplecard {

struct PlateBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct MovingPlate {
    int channel = 0;      // 0-based camera
    int64_t startMs = 0;  // play milliseconds: at from until then
    int64_t endMs = 0;    // at to from then on
    int fromX = 40, fromY = 290;
    int toX = 580, toY = 310;
    int width = 96, height = 28;
    std::string text = "4711-08";  // digits, '-', ':', '.', ' ', 'C', 'H'
    int textScale = 2;             // pixels per dot of the 5 × 7 font
    bool darkOnLight = false;      // dark characters on a light plate (else light on dark)
    // A grey post from postX, postWidth wide, standing in front of the plate's path.
    std::optional<int> postX;
    int postWidth = 48;

    // Where the plate is in the picture as shown at timeMs.
    PlateBox boxAt(int64_t timeMs) const;
    // The stretch while the post hides part of the plate, empty without a post.
    std::optional<std::pair<int64_t, int64_t>> hiddenStretch() const;
};

// Draws the plate (and its post) into a picture as shown, of the plate's camera at timeMs.
void drawMovingPlate(BgrPicture& picture, const MovingPlate& plate, int64_t timeMs);

// The drawing for codecPictures: the plate on its camera's pictures.
PictureDecoration movingPlateDrawing(const MovingPlate& plate);

}  // namespace dl::samplecard
