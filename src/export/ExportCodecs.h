#pragma once
// The video exports' decoders and encoders over the codec bindings: MPEG-4 frames through
// CCodecMpeg4, JPEG frames and Motion-JPEG pictures through CCodecJpg.

#include <memory>
#include <vector>

#include "codec/CCodecJpg.h"
#include "codec/CCodecMpeg4.h"
#include "export/ExportSources.h"

namespace dl {

// Exports decode without the deblocking post-filter unless the viewer's Deblock setting
// asks for it (the filter is most of the decoding time), and deinterlace stacked fields as
// a paused picture is ("Auto" gives the comb-adaptive filter).
class Mpeg4FrameDecoder : public FrameDecoder {
  public:
    explicit Mpeg4FrameDecoder(CCodecMpeg4& codec, PictureOptions viewerOptions = {});
    bool decode(const std::string& record, int width, int height) override;
    const uint8_t* picture() override;
    const uint8_t* lineDoubled() override;
    const YuvPlanes* planes() override;

  private:
    // The codec's rows may be padded; exports want rows of width × 3 bytes.
    const uint8_t* packed(const uint8_t* rows, int lines);

    // Deblocking left to the setting alone (the de-interlace mode is fixed beforehand).
    struct UnfilteredPace : PlayPaceSource {
        PlayPace playPace() const override { return {.deblockOnlyBySetting = true}; }
    };
    static const UnfilteredPace kUnfilteredPace;

    CCodecMpeg4& codec_;
    std::vector<uint8_t> packed_;
};

class Mpeg4FrameEncoder : public FrameEncoder {
  public:
    explicit Mpeg4FrameEncoder(CCodecMpeg4& codec) : codec_(codec) {}
    bool encode(const uint8_t* bgr, int width, int height, int quality,
                const std::string& sourceRecord) override;
    const uint8_t* data() const override { return codec_.encodedData(); }
    size_t size() const override { return codec_.encodedLength(); }
    bool keyFrame() const override;

  private:
    CCodecMpeg4& codec_;
    std::vector<uint8_t> padded_;
};

class JpegFrameDecoder : public FrameDecoder {
  public:
    explicit JpegFrameDecoder(CCodecJpg& codec) : codec_(codec) {}
    bool decode(const std::string& record, int width, int height) override;
    const uint8_t* picture() override { return codec_.GetPicture(); }
    const uint8_t* lineDoubled() override { return codec_.GetLineDoubled(); }

  private:
    CCodecJpg& codec_;
};

// JPEG pictures that carry the source frame's APP0, APP1 and comment segments (so each
// picture keeps the recorder's frame header).
class JpegFrameEncoder : public FrameEncoder {
  public:
    explicit JpegFrameEncoder(CCodecJpg& codec) : codec_(codec) {}
    bool encode(const uint8_t* bgr, int width, int height, int quality,
                const std::string& sourceRecord) override;
    const uint8_t* data() const override { return codec_.encodedData(); }
    size_t size() const override { return codec_.encodedLength(); }
    bool keyFrame() const override { return true; }

  private:
    CCodecJpg& codec_;
};

// The decoder of a camera's codec kind (1 JPEG, else MPEG-4) over the given codecs.
FrameDecoder& decoderFor(CodecKind codecKind, JpegFrameDecoder& jpeg, Mpeg4FrameDecoder& mpeg4);

}  // namespace dl
