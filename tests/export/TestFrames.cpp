/*
 * Builds a test JPEG in memory. It fills a packed RGB buffer with a diagonal ramp that shifts by
 * 17 per frame number and by 40 per channel. It then compresses the buffer with TurboJPEG at 4:2:0
 * subsampling and the given quality, and returns the JPEG bytes as a string.
 */
#include "TestFrames.h"

#include <turbojpeg.h>

#include <vector>

namespace dl::test {

std::string makeJpegFrame(int width, int height, int frameNumber, int quality) {
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * width + x) * 3 + c] =
                    (unsigned char)((x + y * 3 + frameNumber * 17 + c * 40) & 0xFF);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegBytes = 0;
    // A pitch of 0 tells TurboJPEG the rows are packed at width × 3 bytes, which matches the
    // buffer filled above.
    tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &jpeg, &jpegBytes, TJSAMP_420,
                quality, 0);
    // The bytes are copied into the string before tjFree releases TurboJPEG's output buffer.
    std::string out(reinterpret_cast<char*>(jpeg), jpegBytes);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

}  // namespace dl::test
