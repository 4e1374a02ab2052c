#pragma once
// The MPEG-4 codec binding: one libxvidcore decoder and one encoder instance. Decodes the
// frame records of a data file into BGR24 pictures (weaving the recorder's stacked fields and
// doubling single fields) and encodes BGR24 pictures for export.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/DecodedPicture.h"
#include "codec/XvidLibrary.h"

namespace dl {

class CCodecMpeg4 {
  public:
    static constexpr size_t kCommentBufferBytes = 256;
    static constexpr size_t kEncodeBufferBytes = 500000;

    // libraryName is the seam through which tests simulate a missing library.
    explicit CCodecMpeg4(std::string libraryName = kXvidLibraryName);
    ~CCodecMpeg4();
    CCodecMpeg4(const CCodecMpeg4&) = delete;
    CCodecMpeg4& operator=(const CCodecMpeg4&) = delete;

    // The Deblock and DeInterlace settings, and where the play pace comes from (none:
    // stopped).
    void setOptions(const PictureOptions& options) { options_ = options; }
    void setPlayPaceSource(const PlayPaceSource* source) { playPaceSource_ = source; }

    bool InitDecoder(int width, int height);
    // Decodes one frame record (frame header comment segment, then the MPEG-4 stream) of a
    // picture of width × height; the picture is then taken with GetPicture or GetLineDoubled.
    bool Decode(int width, int height, const uint8_t* record, size_t recordLength);
    // BGR24, decWidth × decHeight, rowBytes() per line, rows top to bottom.
    const uint8_t* GetPicture();
    // BGR24, decWidth × (2 × decHeight), for single-field pictures.
    const uint8_t* GetLineDoubled();
    // The last decoded picture as planar 4:2:0, decWidth × decHeight (two stacked fields
    // from 480 lines on), valid until the next Decode; null without one. For encoders that
    // take 4:2:0 themselves, so no BGR picture is made.
    const YuvPlanes* decodedPlanes() const { return picture_.heldPlanes(); }
    // The picture as the viewer shows it (a single field line-doubled, two stacked fields
    // woven and de-interlaced, deblocked by the rule), written straight into a buffer of
    // width × height with rowBytes per line, BGR24 or 32-bit (DecodedPicture::render). A
    // size smaller than shownWidth() × shownHeight() (a small pane) gets the picture scaled
    // down in the same pass. False without a picture or for a larger size.
    bool RenderPicture(uint8_t* target, int width, int height, size_t rowBytes,
                       int bytesPerPixel = 3);
    int shownWidth() const { return picture_.width(); }
    int shownHeight() const { return picture_.shownHeight(); }
    // Encodes a BGR24 picture of width × height (rows of strideFor(width)
    // bytes, which is width × 3 for widths divisible by 4); quality
    // 0..100 chooses the quantiser. The result is encodedData() / encodedType().
    bool Encode(const uint8_t* bgrPicture, int width, int height, int quality, bool forceKey);
    // Destroys the decoder instance and unloads its library; the encoder stays.
    void Release();

    int decWidth() const { return picture_.width(); }
    int decHeight() const { return picture_.height(); }
    size_t rowBytes() const { return picture_.rowBytes(); }
    // Copy of the last decoded record's comment segment (at most 256 bytes).
    const uint8_t* comment() const { return comment_.data(); }
    size_t commentLength() const { return commentLength_; }

    const uint8_t* encodedData() const { return encBuffer_.data(); }
    size_t encodedLength() const { return encLength_; }
    int encodedType() const { return encType_; }

    // Quantiser for an encoding quality: 12 − 0.09 × quality, truncated (100 → 3), 1..31.
    static int quantiserForQuality(int quality);
    // Bytes per BGR24 line as the library expects them: 24-bit rows padded to 4 bytes.
    static size_t strideFor(int width);

  private:
    bool decodeStream(const uint8_t* stream, size_t length);
    // The stream copied into a buffer that goes on with zeros.
    const uint8_t* paddedStream(const uint8_t* stream, size_t length);
    // Keeps the quantiser of each macroblock of the decoded picture for deblocking.
    void keepQuantisers(const int* values, int stride);
    bool createEncoder(int width, int height);
    void destroyEncoder();
    PlayPace playPace() const;

    std::string libraryName_;
    PictureOptions options_;
    const PlayPaceSource* playPaceSource_ = nullptr;

    XvidLibrary decLibrary_;
    void* decHandle_ = nullptr;
    DecodedPicture picture_;
    bool interlacedStream_ = false;   // the last VOL header asked for interlaced coding
    bool keyPictureDecoded_ = false;  // since the decoder was made
    std::vector<uint8_t> comment_ = std::vector<uint8_t>(kCommentBufferBytes, 0);
    size_t commentLength_ = 0;
    std::vector<uint8_t> paddedStream_;  // the last stream, then zeros to its end
    size_t paddedStreamLength_ = 0;      // bytes of it not known to be zero

    // The encoder holds its own reference on the library so that Release leaves it usable.
    XvidLibrary encLibrary_;
    void* encHandle_ = nullptr;
    int encWidth_ = 0;
    int encHeight_ = 0;
    std::vector<uint8_t> encBuffer_;
    size_t encLength_ = 0;
    int encType_ = 0;
};

}  // namespace dl
