#include "codec/CodecFixtures.h"

#include <stdexcept>

#include "samplecard/RecordLayout.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

std::vector<uint8_t> makeFrameRecord(int resolutionCode, const uint8_t* payload, size_t length) {
    samplecard::VideoFrameFields fields;
    fields.time = samplecard::makeLocalTime(2026, 5, 17, 10, 20, 30);
    fields.resolutionCode = static_cast<uint8_t>(resolutionCode);
    const std::string record = samplecard::encodeFrameRecord(
        fields, std::string(reinterpret_cast<const char*>(payload), length));
    return std::vector<uint8_t>(record.begin(), record.end());
}

EncodedClip encodeClip(int width, int height, int resolutionCode, int frameCount, int keyInterval,
                       int quality) {
    EncodedClip clip;
    CCodecMpeg4 codec;
    for (int i = 0; i < frameCount; ++i) {
        BgrPicture frame = makeTestPattern(width, height, i, "10:20:3" + std::to_string(i % 10));
        BgrPicture stored = height >= 480 ? stackFields(frame) : frame;
        if (!codec.Encode(stored.pixels.data(), width, height, quality, i % keyInterval == 0))
            throw std::runtime_error("encoding failed");
        const uint8_t* data = codec.encodedData();
        clip.records.push_back(makeFrameRecord(resolutionCode, data, codec.encodedLength()));
        clip.elementaryStream.insert(clip.elementaryStream.end(), data,
                                     data + codec.encodedLength());
        clip.frames.push_back(std::move(frame));
    }
    return clip;
}

}  // namespace dl::test
