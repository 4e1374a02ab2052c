/*
 * Builds test inputs for the codec tests with the in-tree MPEG-4 encoder and the sample-card
 * record writer, and reads the results back. encodeClip encodes each test-pattern picture, wraps
 * each payload in a frame record through makeFrameRecord, and keeps three things in step: the
 * records, the raw payloads back to back, and the unstacked source pictures. Tests can then feed
 * the records to the decoder or the stream to other tools, read decoded PPM output with readPpm,
 * and score it against the sources with lumaPsnrDb.
 */
#include "codec/CodecFixtures.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/TestSupport.h"
#include "samplecard/RecordLayout.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

std::vector<uint8_t> makeFrameRecord(int resolutionCode, const uint8_t* payload, size_t length) {
    samplecard::VideoFrameFields fields;
    // A fixed time, so records from one call differ only in resolution code and payload.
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
        // The label ends in the frame number modulo 10, so frame 12 gets "10:20:32".
        BgrPicture frame = makeTestPattern(width, height, i, "10:20:3" + std::to_string(i % 10));
        // Tall pictures are encoded as two stacked fields, but clip.frames keeps the picture as
        // shown, unstacked.
        BgrPicture stored = height >= 480 ? stackFields(frame) : frame;
        // Key frames fall where i % keyInterval is 0. With the default of 30 these are frames 0,
        // 30, 60, and so on.
        if (!codec.Encode(stored.pixels.data(), width, height, quality, i % keyInterval == 0))
            throw std::runtime_error("encoding failed");
        // The encoder's buffer is copied into both the record and the stream before the next
        // Encode call reuses it.
        const uint8_t* data = codec.encodedData();
        clip.records.push_back(makeFrameRecord(resolutionCode, data, codec.encodedLength()));
        clip.elementaryStream.insert(clip.elementaryStream.end(), data,
                                     data + codec.encodedLength());
        clip.frames.push_back(std::move(frame));
    }
    return clip;
}

BgrPicture readPpm(const std::string& path) {
    const std::string ppm = readFile(path);
    BgrPicture picture;
    int consumed = 0;
    // %n stores the offset just after "255", and the + 1 below skips the single whitespace byte
    // that ends a PPM header. The code expects a maximum value of 255.
    std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &picture.width, &picture.height, &consumed);
    picture.pixels.assign(ppm.begin() + consumed + 1, ppm.end());
    // PPM stores RGB; swapping bytes 0 and 2 of each pixel gives BGR.
    for (size_t i = 0; i + 2 < picture.pixels.size(); i += 3)
        std::swap(picture.pixels[i], picture.pixels[i + 2]);
    return picture;
}

double lumaPsnrDb(const uint8_t* a, const uint8_t* b, size_t pixels) {
    // The weights are applied in BGR order, so bgr[0] (blue) takes 0.114.
    auto luma = [](const uint8_t* bgr) { return 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2]; };
    double squares = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const double difference = luma(a + 3 * i) - luma(b + 3 * i);
        squares += difference * difference;
    }
    // Identical pictures would give an infinite ratio, so the function returns a fixed 99 dB
    // instead. A mean squared difference of 1 gives 10 log10(65025) ≈ 48.1 dB.
    if (squares == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * double(pixels) / squares);
}

}  // namespace dl::test
