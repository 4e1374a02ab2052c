/*
 * Supplies placeholder picture bytes shaped like the start of MPEG-4 or JPEG data, and maps a
 * frame header's resolution code to a picture size.
 */
#include "samplecard/PictureSource.h"

namespace dl::samplecard {

namespace {

std::string filler(size_t count, int seed) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i)
        out[i] = char((i * 37 + size_t(seed) * 11) % 0xF0);
    return out;
}

}  // namespace

std::string placeholderPicture(const PictureRequest& request) {
    int seed = request.frameIndex + request.channel * 7;
    // Adds 0 to 96 bytes; e.g. frame 3 on channel 1 has seed 10 and gets 80 extra bytes.
    size_t variation = size_t(seed % 13) * 8;
    if (request.codecKind == 1) return "\xFF\xD8" + filler(900 + variation, seed) + "\xFF\xD9";
    std::string startCode =
        request.keyFrame ? std::string("\x00\x00\x01\xB0", 4) : std::string("\x00\x00\x01\xB6", 4);
    return startCode + filler((request.keyFrame ? 1200 : 240) + variation, seed);
}

void pictureSizeOfResolution(int resolutionCode, int& width, int& height) {
    switch (resolutionCode) {
        case 2:
            width = 360, height = 240;
            break;
        case 3:
            width = 720, height = 240;
            break;
        case 130:
            width = 360, height = 288;
            break;
        case 131:
            width = 720, height = 288;
            break;
        case 132:
            width = 720, height = 576;
            break;
        default:
            width = 720, height = 480;
            break;
    }
}

}  // namespace dl::samplecard
