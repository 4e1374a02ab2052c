#pragma once
// A camera recorded in memory by the sample-card writer (JPEG pictures), and a JPEG
// decoder and encoder for it, for the video export workers' tests.

#include <string>
#include <vector>

#include "export/ExportSources.h"
#include "samplecard/RecordingWriter.h"

namespace dl::test {

struct MemoryCameraPlan {
    SYSTEMTIME start;
    int framesPerSecond = 15;
    int frameCount = 45;
    int resolutionCode = 4;         // 3: 720×240, 4: 720×480
    std::vector<int> dropped = {};  // frames left out of the recording (a gap)
};

// Frames of one JPEG-coded file pair built by buildVideoPair.
class MemoryCamera : public CameraFrameSource {
  public:
    explicit MemoryCamera(const MemoryCameraPlan& cameraPlan);

    CodecKind codecKind() const override { return CodecKind::Jpeg; }
    float frameRate() const override { return rate_; }
    bool firstRecord(std::string& record) override;
    void rewind(int64_t startMs) override;
    bool next(CameraFrame& frame) override;
    bool readRecord(std::string& record) override;

    int64_t startMs() const;

  private:
    samplecard::VideoPair pair_;
    float rate_ = 0;
    size_t next_ = 0;
    size_t current_ = 0;
};

// A plain libjpeg-turbo decoder and encoder (the export's own adapters use the codecs).
class TurboJpegDecoder : public FrameDecoder {
  public:
    bool decode(const std::string& record, int width, int height) override;
    const uint8_t* picture() override { return pixels_.data(); }
    const uint8_t* lineDoubled() override;

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_, doubled_;
};

class TurboJpegEncoder : public FrameEncoder {
  public:
    bool encode(const uint8_t* bgr, int width, int height, int quality,
                const std::string& sourceRecord) override;
    const uint8_t* data() const override { return reinterpret_cast<const uint8_t*>(jpeg_.data()); }
    size_t size() const override { return jpeg_.size(); }
    bool keyFrame() const override { return true; }
    int encodedCount = 0;

  private:
    std::string jpeg_;
};

}  // namespace dl::test
