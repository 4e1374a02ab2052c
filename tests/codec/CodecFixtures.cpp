#include "codec/CodecFixtures.h"

#include <stdexcept>

namespace dl::test {

std::vector<uint8_t> makeFrameRecord(int resolutionCode, const uint8_t* payload, size_t length) {
    std::vector<uint8_t> record = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 62};
    std::vector<uint8_t> header(60, 0);
    header[0] = 26;  // 2026-05-17 10:20:30
    header[1] = 5;
    header[2] = 17;
    header[3] = 10;
    header[4] = 20;
    header[5] = 30;
    header[14] = static_cast<uint8_t>(resolutionCode);
    record.insert(record.end(), header.begin(), header.end());
    record.insert(record.end(), payload, payload + length);
    return record;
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
