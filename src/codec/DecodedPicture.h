#pragma once
// The picture buffers both decoders share: the decoder's output, the woven or line-doubled
// picture, and the de-interlacing applied when the picture is taken.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/Deblocking.h"
#include "codec/PictureFilters.h"
#include "codec/YuvToBgr.h"

namespace dl {

// Play state of the play clock as the decoders see it: 1 stopped or paused, 2..7 forward
// at increasing speed, 8..13 backward. Implementations may be read from a decoding thread.
class PlayStateSource {
  public:
    virtual ~PlayStateSource() = default;
    virtual int playState() const = 0;
};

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
    uint8_t* decodeTarget() {
        frameOrder_ = false;
        yuvHeld_ = false;
        converted_ = Conversion::None;
        return decoded_.data();
    }
    // Planes for a decoder's planar 4:2:0 picture of width × height instead, padded for the
    // vectorised kernels. Their picture is converted to BGR (two stacked fields woven into
    // frame order on the way) when first taken, so frames that are decoded only to reach
    // another one cost no conversion.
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

    // The picture to show: the decoded picture below 480 lines, otherwise the frame woven
    // from the two stacked fields and de-interlaced by the options in effect for the play
    // state. Weaving and de-interlacing run together, reading the fields in frame order.
    const uint8_t* picture(const PictureOptions& options, int playState);
    // A single field with its lines doubled: width × (2 × height).
    const uint8_t* lineDoubled(const PictureOptions& options, int playState);

    void release();

  private:
    enum class Conversion { None, Plain, Deblocked };
    // Converts the planes into decoded_ unless that was done with the same deblocking.
    void convertYuv(bool deblock);

    int width_ = 0;
    int height_ = 0;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> decoded_;  // decoder output
    std::vector<uint8_t> post_;     // woven (and de-interlaced) frame or line-doubled field
    RowTable stackedRows_;          // rows of decoded_ in frame order, when stacked
    RowTable frameRows_;            // rows of decoded_, when already in frame order
    bool frameOrder_ = false;       // decoded_ holds a woven frame (converted planes)
    std::vector<uint8_t> yuvBuffer_;
    YuvPlanes yuv_;                            // the planes inside yuvBuffer_
    bool yuvHeld_ = false;                     // the planes hold the last decoded picture
    bool yuvDeblocked_ = false;                // ... and it has been deblocked in place
    Conversion converted_ = Conversion::None;  // what decoded_ holds of the planes
    QuantiserTable quantisers_;
    Deblocker deblocker_;
    YuvToBgr yuvToBgr_;
    CombAdaptiveDeinterlacer combAdaptive_;
};

}  // namespace dl
