// Frame records through the whole picture path, as playback takes them: decoding (MPEG-4
// through libxvidcore or JPEG), deblocking, weaving, de-interlacing, conversion and
// scaling, for every setting and play pace. Records come one after another so that
// predicted frames follow their key frames; seeds: fuzz_frame_record_seeds DIR.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FrameRecordInput.h"
#include "codec/CCodecJpg.h"
#include "codec/CCodecMpeg4.h"
#include "codec/FrameRecord.h"

namespace {

// The play pace the pictures are taken at: the input's play state number picks one of the
// four paces (blending fields, deblocking only by the setting).
class FixedPace : public dl::PlayPaceSource {
  public:
    explicit FixedPace(int state)
        : pace_{.blendFields = (state & 1) != 0, .deblockOnlyBySetting = (state & 2) != 0} {}
    dl::PlayPace playPace() const override { return pace_; }

  private:
    dl::PlayPace pace_;
};

// Takes the picture every way the viewer and the exports do.
template <typename Codec>
void takePictures(Codec& codec, int divisor) {
    if (codec.shownWidth() <= 0) return;
    codec.GetPicture();
    codec.GetLineDoubled();
    const int width = codec.shownWidth() / divisor, height = codec.shownHeight() / divisor;
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> shown(size_t(width) * 3 * size_t(height));
    codec.RenderPicture(shown.data(), width, height, size_t(width) * 3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const dl::fuzz::FrameRecordInput input = dl::fuzz::parseFrameRecordInput(data, size);
    const FixedPace pace(input.playState);
    dl::CCodecMpeg4 mpeg4;
    dl::CCodecJpg jpeg;
    mpeg4.setOptions(input.options);
    jpeg.setOptions(input.options);
    mpeg4.setPlayPaceSource(&pace);
    jpeg.setPlayPaceSource(&pace);
    for (std::string_view record : input.records) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
        if (input.jpeg) {
            if (jpeg.Decode(bytes, record.size())) takePictures(jpeg, input.divisor);
        } else {
            const dl::PictureSize picture = dl::pictureSizeOfRecord(bytes, record.size());
            if (mpeg4.Decode(picture.width, picture.height, bytes, record.size()))
                takePictures(mpeg4, input.divisor);
        }
    }
    return 0;
}
