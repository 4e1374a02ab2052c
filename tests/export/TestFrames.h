#pragma once
// Small JPEG pictures for the AVI writer tests: a grey gradient whose level follows
// the frame number, so every frame differs.

#include <string>

namespace dl::test {

std::string makeJpegFrame(int width, int height, int frameNumber, int quality = 75);

}  // namespace dl::test
