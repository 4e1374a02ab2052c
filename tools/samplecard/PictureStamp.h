#pragma once
// A stamp the sample-card writer draws into every real picture so that what a pane shows
// can be read back from its pixels: a row of black and white blocks along the top of the
// picture coding the camera channel and the frame's time (in steps of 10 ms, modulo about
// 87 minutes), with three check bits. It survives lossy coding, field stacking,
// de-interlacing and line doubling.
//
//   drawPictureStamp(bgr, width, height, rowBytes, channel, frameMs);
//   auto stamp = readPictureStamp(shownBgr, shownWidth, shownHeight, shownRowBytes);
//   int64_t shownMs = stamp->timeNear(playTimeMs);

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dl::samplecard {

struct PictureStamp {
    int channel = 0;       // 0-based
    int64_t timeCode = 0;  // (frame milliseconds / 10) modulo 2^19
    // The frame time (play milliseconds) with this code that lies nearest to nearMs.
    int64_t timeNear(int64_t nearMs) const;
};

// Lines the stamp covers at the top of the picture as drawn.
inline constexpr int kStampLines = 16;

void drawPictureStamp(uint8_t* bgr, int width, int height, size_t rowBytes, int channel,
                      int64_t frameMs);
// The stamp of a picture as shown (any scale from half to double the drawn one); none
// when the blocks do not read as a stamp.
std::optional<PictureStamp> readPictureStamp(const uint8_t* bgr, int width, int height,
                                             size_t rowBytes);

// The stamp of the given channel anywhere inside a larger picture, such as a screenshot of
// the whole window: the first, in reading order, whose 24 blocks are each all black or all
// white on four rows and read as that channel's stamp. The check bits are few, so a match
// away from the top-left pane is worth checking against what else is known (its time).
std::optional<PictureStamp> findPictureStamp(const uint8_t* bgr, int width, int height,
                                             size_t rowBytes, int channel);

}  // namespace dl::samplecard
