/*
 * Encodes a BGR24 picture as PNG or binary PPM. rgbScanlines reorders each row to RGB and prefixes
 * the PNG filter byte 0. encodePng deflates those scanlines with zlib and wraps them in IHDR, IDAT
 * and IEND chunks built by putChunk. encodePpm writes the same rows after a text header, skipping
 * the filter byte.
 */
#include "codec/PictureFile.h"

#include <zlib.h>

#include <vector>

namespace dl {
namespace {

void putU32BigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
    putU32BigEndian(out, static_cast<uint32_t>(data.size()));
    // The CRC of a PNG chunk covers its type and data but not its length, so both are hashed
    // together.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
    putU32BigEndian(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(typed.size()))));
}

// RGB rows, each preceded by filter type 0.
std::vector<uint8_t> rgbScanlines(const uint8_t* bgr, int width, int height, size_t rowBytes) {
    const size_t lineBytes = 1 + static_cast<size_t>(width) * 3;
    std::vector<uint8_t> lines(lineBytes * height);
    for (int y = 0; y < height; ++y) {
        // rowBytes may exceed 3 × width; only the first 3 × width bytes of each row are read.
        const uint8_t* in = bgr + y * rowBytes;
        uint8_t* out = lines.data() + y * lineBytes;
        out[0] = 0;
        for (int x = 0; x < width; ++x) {
            out[1 + 3 * x] = in[3 * x + 2];
            out[2 + 3 * x] = in[3 * x + 1];
            out[3 + 3 * x] = in[3 * x];
        }
    }
    return lines;
}

}  // namespace

std::string encodePng(const uint8_t* bgr, int width, int height, size_t rowBytes) {
    const std::vector<uint8_t> lines = rgbScanlines(bgr, width, height, rowBytes);
    // compressBound gives room for the worst case; compress2 then sets packedBytes to the size
    // actually written.
    uLongf packedBytes = compressBound(static_cast<uLong>(lines.size()));
    std::string packed(packedBytes, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedBytes, lines.data(),
                  static_cast<uLong>(lines.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    packed.resize(packedBytes);

    std::string header;
    putU32BigEndian(header, static_cast<uint32_t>(width));
    putU32BigEndian(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 2 (RGB), compression 0, filter 0, interlace 0.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

std::string encodePpm(const uint8_t* bgr, int width, int height, size_t rowBytes) {
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    const std::vector<uint8_t> lines = rgbScanlines(bgr, width, height, rowBytes);
    const size_t lineBytes = 1 + static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        ppm.append(reinterpret_cast<const char*>(lines.data() + y * lineBytes + 1), lineBytes - 1);
    return ppm;
}

}  // namespace dl
