/*
 * Moves a plate box in a straight line over a time stretch and draws it into pictures. boxAt
 * interpolates the box for a time, and hiddenStretch inverts that interpolation along x to find
 * when the post covers the plate. drawMovingPlate paints the border, the face, the clipped
 * characters and then the post.
 */
#include "samplecard/MovingPlate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "samplecard/SampleDrive.h"

namespace dl::samplecard {

namespace {

constexpr int kBorder = 2;

// Clipped to the picture, so non-positive sizes paint nothing.
void fillRect(BgrPicture& picture, int left, int top, int width, int height, uint8_t level) {
    int x0 = std::max(0, left), x1 = std::min(picture.width, left + width);
    int y0 = std::max(0, top), y1 = std::min(picture.height, top + height);
    for (int y = y0; y < y1 && x1 > x0; ++y)
        std::memset(picture.row(y) + 3 * x0, level, size_t(x1 - x0) * 3);
}

}  // namespace

PlateBox MovingPlate::boxAt(int64_t timeMs) const {
    // Time is clamped to the stretch, and an empty stretch keeps the box at from; halfway from x
    // 40 to 580 gives 310.
    double share = endMs > startMs ? double(std::clamp(timeMs, startMs, endMs) - startMs) /
                                         double(endMs - startMs)
                                   : 0.0;
    return {int(std::lround(fromX + (toX - fromX) * share)),
            int(std::lround(fromY + (toY - fromY) * share)), width, height};
}

std::optional<std::pair<int64_t, int64_t>> MovingPlate::hiddenStretch() const {
    if (!postX || toX == fromX || endMs <= startMs) return std::nullopt;
    // The plate overlaps the post while its left edge lies in (postX - width, postX + postWidth).
    auto timeAtLeft = [this](double left) {
        return startMs +
               int64_t(std::lround((left - fromX) / (toX - fromX) * double(endMs - startMs)));
    };
    // With the defaults, postX 300 and a stretch of 0 to 6000: a ≈ 1822 and b ≈ 3422. Ordering a
    // and b handles a plate moving left, and the result is clamped to the stretch.
    int64_t a = timeAtLeft(*postX - width), b = timeAtLeft(*postX + postWidth);
    return std::pair{std::max(startMs, std::min(a, b)), std::min(endMs, std::max(a, b))};
}

void drawMovingPlate(BgrPicture& picture, const MovingPlate& plate, int64_t timeMs) {
    PlateBox box = plate.boxAt(timeMs);
    // The outer fill becomes the border and the inner fill the face: a light border on a dark face
    // unless darkOnLight.
    fillRect(picture, box.x, box.y, box.width, box.height, plate.darkOnLight ? 10 : 235);
    fillRect(picture, box.x + kBorder, box.y + kBorder, box.width - 2 * kBorder,
             box.height - 2 * kBorder, plate.darkOnLight ? 245 : 10);
    const int scale = plate.textScale;
    // Five dots per character plus a one-dot gap, less the last gap: "4711-08" at scale 2 is 82
    // pixels wide.
    int textWidth = int(plate.text.size()) * 6 * scale - scale;
    // The characters are clipped to the plate (drawn into a copy of its rows).
    BgrPicture text;
    text.width = box.width - 2 * kBorder - 2;
    text.height = box.height - 2 * kBorder - 2;
    if (text.width > 0 && text.height > 0) {
        text.pixels.assign(text.rowBytes() * size_t(text.height), 10);
        drawPatternText(text, plate.text, (text.width - textWidth) / 2,
                        (text.height - 7 * scale) / 2, scale);
        if (plate.darkOnLight)
            for (uint8_t& level : text.pixels)
                level = uint8_t(255 - level);
        for (int y = 0; y < text.height; ++y) {
            int py = box.y + kBorder + 1 + y;
            if (py < 0 || py >= picture.height) continue;
            for (int x = 0; x < text.width; ++x) {
                int px = box.x + kBorder + 1 + x;
                if (px >= 0 && px < picture.width)
                    std::memcpy(picture.row(py) + 3 * px, text.row(y) + 3 * x, 3);
            }
        }
    }
    // Drawn last so the post covers the plate, from 20 pixels above to 20 below the plate's whole
    // vertical path.
    if (plate.postX)
        fillRect(picture, *plate.postX, std::min(plate.fromY, plate.toY) - 20, plate.postWidth,
                 std::abs(plate.toY - plate.fromY) + plate.height + 40, 128);
}

PictureDecoration movingPlateDrawing(const MovingPlate& plate) {
    return [plate](BgrPicture& picture, const PictureRequest& request) {
        if (request.channel == plate.channel)
            drawMovingPlate(picture, plate, localMillisOf(request.time));
    };
}

}  // namespace dl::samplecard
