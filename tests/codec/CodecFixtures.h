#pragma once
// Frame records and encoded streams for the codec tests, made with our own encoder.

#include <cstdint>
#include <string>
#include <vector>

#include "codec/CCodecMpeg4.h"
#include "codec/TestPattern.h"

namespace dl::test {

// A frame record of the sample-card writer around the payload, with the resolution code.
std::vector<uint8_t> makeFrameRecord(int resolutionCode, const uint8_t* payload, size_t length);

struct EncodedClip {
    std::vector<BgrPicture> frames;             // the source pictures as shown
    std::vector<std::vector<uint8_t>> records;  // one frame record per picture
    std::vector<uint8_t> elementaryStream;      // the payloads back to back
};

// A clip of frameCount pictures as the recorder stores them: tall pictures (height ≥ 480)
// as two stacked fields, with the given resolution code. Key frame every keyInterval.
EncodedClip encodeClip(int width, int height, int resolutionCode, int frameCount,
                       int keyInterval = 30, int quality = 90);

// A PPM picture file (as drivlook-cli decode writes it) as BGR rows.
BgrPicture readPpm(const std::string& path);

// Peak signal-to-noise ratio in dB of the luma (0.299 R + 0.587 G + 0.114 B) of two BGR24
// pictures of the same number of pixels.
double lumaPsnrDb(const uint8_t* a, const uint8_t* b, size_t pixels);

}  // namespace dl::test
