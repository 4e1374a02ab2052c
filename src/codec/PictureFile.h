#pragma once
// Picture files from BGR24 pictures: PNG (8-bit RGB) and binary PPM.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

std::string encodePng(const uint8_t* bgr, int width, int height, size_t rowBytes);
std::string encodePpm(const uint8_t* bgr, int width, int height, size_t rowBytes);

}  // namespace dl
