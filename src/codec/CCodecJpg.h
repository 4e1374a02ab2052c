#pragma once
// The JPEG codec: decodes JPEG frames and memo stills into BGR24 pictures (weaving stacked
// fields and doubling single fields like the MPEG-4 path) and encodes pictures back into
// JPEG, carrying the source frame's APP0, APP1 and comment segments into the new file so a
// saved still keeps the recorder's frame header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/DecodedPicture.h"
#include "codec/FrameRecord.h"

namespace dl {

class CCodecJpg {
  public:
    // Largest segments that are kept and carried over; larger ones are left out whole.
    static constexpr size_t kApp0MaxBytes = 512;
    static constexpr size_t kApp1MaxBytes = 2048;
    static constexpr size_t kCommentMaxBytes = 256;
    // Largest picture side accepted from an image header.
    static constexpr int kMaxSide = 4096;
    static constexpr int kStillQuality = 80;

    CCodecJpg();
    ~CCodecJpg();
    CCodecJpg(const CCodecJpg&) = delete;
    CCodecJpg& operator=(const CCodecJpg&) = delete;

    void setOptions(const PictureOptions& options) { options_ = options; }
    void setPlayPaceSource(const PlayPaceSource* source) { playPaceSource_ = source; }

    // Decodes a JPEG image (a whole frame record of a JPEG recording, or a memo still).
    bool Decode(const uint8_t* jpeg, size_t length);
    // As for the MPEG-4 codec: the picture to show, and a single field line-doubled.
    const uint8_t* GetPicture();
    const uint8_t* GetLineDoubled();
    // The picture as the viewer shows it (a single field line-doubled, two stacked fields
    // woven and de-interlaced, deblocked by the rule), written straight into a buffer of
    // width × height with rowBytes per line, BGR24 or 32-bit (DecodedPicture::render). A
    // size smaller than shownWidth() × shownHeight() (a small pane) gets the picture scaled
    // down in the same pass. False without a picture or for a larger size.
    bool RenderPicture(uint8_t* target, int width, int height, size_t rowBytes,
                       int bytesPerPixel = 3);
    int shownWidth() const { return picture_.width(); }
    int shownHeight() const { return picture_.shownHeight(); }
    // The size in the image's header; false (and the last decoded size) when unreadable.
    bool GetSize(const uint8_t* jpeg, size_t length, int& width, int& height) const;

    // Encodes a BGR24 picture (width × 3 bytes per row) and puts the source record's APP0,
    // APP1 and comment segments in place of the new image's own.
    bool EncodeWithSegments(const uint8_t* sourceRecord, size_t sourceLength, int width, int height,
                            const uint8_t* bgrPicture, int quality);
    // Writes a still at quality 80; a single field (2 × height < width) is line-doubled
    // first. The file is replaced only when the new one was written completely.
    bool SaveJpeg(int height, int width, const uint8_t* bgrPicture, const uint8_t* sourceRecord,
                  size_t sourceLength, const std::string& path);

    const uint8_t* encodedData() const { return encBuffer_.data(); }
    size_t encodedLength() const { return encBuffer_.size(); }

    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }
    // The last decoded image's segments (empty when absent or too large).
    const std::vector<uint8_t>& app0Segment() const { return app0_; }
    const std::vector<uint8_t>& app1Segment() const { return app1_; }
    const std::vector<uint8_t>& commentSegment() const { return comment_; }

  private:
    bool compress(const uint8_t* bgrPicture, int width, int height, int quality);
    PlayPace playPace() const;

    void renewDecompressor() const;

    // Renewed after a failed call, also from the const GetSize.
    mutable void* decompressor_ = nullptr;
    void* compressor_ = nullptr;
    PictureOptions options_;
    const PlayPaceSource* playPaceSource_ = nullptr;
    DecodedPicture picture_;
    std::vector<uint8_t> app0_, app1_, comment_;
    std::vector<uint8_t> compressed_;  // the library's own image before the segments swap
    std::vector<uint8_t> encBuffer_;   // the finished image
};

}  // namespace dl
