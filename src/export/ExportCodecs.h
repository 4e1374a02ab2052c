#pragma once
// The video exports' decoders and encoders over the codec bindings: MPEG-4 frames through
// CCodecMpeg4, JPEG frames and Motion-JPEG pictures through CCodecJpg.

#include <memory>
#include <vector>

#include "codec/CCodecMpeg4.h"
#include "export/ExportSources.h"

namespace dl {

class Mpeg4FrameDecoder : public FrameDecoder {
  public:
    explicit Mpeg4FrameDecoder(CCodecMpeg4& codec) : codec_(codec) {}
    bool decode(const std::string& record, int width, int height) override;
    const uint8_t* picture() override;
    const uint8_t* lineDoubled() override;

  private:
    // The codec's rows may be padded; exports want rows of width × 3 bytes.
    const uint8_t* packed(const uint8_t* rows, int lines);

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

}  // namespace dl
