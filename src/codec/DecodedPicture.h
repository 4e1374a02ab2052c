#pragma once
// The picture buffers both decoders share: the decoder's output, the woven or line-doubled
// picture, and the de-interlacing applied when the picture is taken.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/Deblocking.h"
#include "codec/PictureFilters.h"
#include "codec/PictureShape.h"
#include "codec/PlayPace.h"
#include "codec/YuvToBgr.h"

namespace dl {

// The viewer's picture settings that the decoders follow (Deblock, DeInterlace).
struct PictureOptions {
    int deblock = 0;
    int deInterlace = 99;
};

// Frames of at least this many lines are stored as two stacked fields.
inline constexpr int kFieldStackedMinHeight = 480;

class DecodedPicture {
  public:
    // Allocates zeroed buffers for a picture of width × height with the given row size.
    void resize(int width, int height, size_t rowBytes);

    int width() const { return width_; }
    int height() const { return height_; }
    size_t rowBytes() const { return rowBytes_; }
    bool empty() const { return width_ == 0; }

    // Where a decoder writes its BGR picture (rowBytes per line, height lines; two stacked
    // fields from 480 lines on).
    uint8_t* decodeTarget();
    // Planes for a decoder's planar 4:2:0 picture of width × height instead, padded for the
    // vectorised kernels. Their picture is converted to BGR when it is taken, so frames that
    // are decoded only to reach another one cost no conversion. Until yuvWritten the last
    // picture stays the one shown.
    YuvPlanes yuvTarget();
    // The quantisers of the picture in the planes, for deblocking (empty: none known).
    QuantiserTable& quantisers() { return quantisers_; }
    // The decoder has written a picture into yuvTarget(); interlaced: its chroma lines
    // belong to fields.
    void yuvWritten(bool interlaced);
    size_t decodeTargetBytes() const { return decoded_.size(); }
    // The planes of the last decoded picture (null when the decoder wrote BGR), for
    // encoders that take 4:2:0 themselves.
    const YuvPlanes* heldPlanes() const { return yuvHeld_ ? &yuv_ : nullptr; }

    // The picture to show: below 480 lines the decoded picture, otherwise the frame woven
    // from the two stacked fields and de-interlaced by the options in effect at the pace. Planar
    // pictures are deblocked first when the options ask for it; weaving, de-interlacing and the
    // conversion to BGR then run in one pass that writes each line once.
    const uint8_t* picture(const PictureOptions& options, PlayPace pace);
    // A single field with its lines doubled: width × (2 × height).
    const uint8_t* lineDoubled(const PictureOptions& options, PlayPace pace);

    // Whether the picture is a single field (2 × height < width), shown line-doubled.
    bool isField() const { return 2 * height_ < width_; }
    // The size of the picture as shown: a single field at twice its height.
    int shownHeight() const { return isField() ? 2 * height_ : height_; }
    // Writes the picture as shown (a field line-doubled, otherwise as picture()) into a
    // buffer of width × height with rowBytes per line, BGR24 (3 bytes per pixel) or B, G, R,
    // 255 (4 bytes), in the same single pass, scaled down on the way when that size is
    // smaller. False for a larger size or no picture.
    bool render(const PictureOptions& options, PlayPace pace, uint8_t* target, int width,
                int height, size_t rowBytes, int bytesPerPixel = 3);

    void release();

  private:
    // What shown_ holds, so that taking the same picture again costs nothing.
    struct ShownKey {
        int kind = 0;  // 0 nothing, 1 picture, 2 doubled field
        int mode = 0;
        bool deblocked = false;
        bool operator==(const ShownKey&) const = default;
    };
    // Deblocks the planes in place when wanted (once per decoded picture).
    void deblockIfWanted(const PictureOptions& options, PlayPace pace);
    // The picture as shown, or the field line-doubled, line by line into a target.
    void runPass(const PictureOptions& options, PlayPace pace, bool doubleField,
                 LineTarget& target);

    int width_ = 0;
    int height_ = 0;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> decoded_;  // a decoder's BGR picture
    std::vector<uint8_t> shown_;    // the picture as shown (a doubled field: twice the size)
    ShownKey shownKey_;
    RowTable stackedRows_;  // rows of decoded_ in frame order, when stacked
    RowTable rows_;         // rows of decoded_ as they lie
    std::vector<uint8_t> yuvBuffer_;
    YuvPlanes yuv_;              // the planes inside yuvBuffer_
    bool yuvHeld_ = false;       // the planes hold the last decoded picture
    bool yuvDeblocked_ = false;  // ... and it has been deblocked in place
    QuantiserTable quantisers_;
    Deblocker deblocker_;
    LinePass pass_;
};

}  // namespace dl
