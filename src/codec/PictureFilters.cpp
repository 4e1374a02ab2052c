#include "codec/PictureFilters.h"

#include <cstring>

namespace dl {
namespace {

// Above this weighted comb measure an odd-line pixel is interpolated.
constexpr int32_t kCombThreshold = 2916;

void averageRows(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict out,
                 size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

void blendRows(const uint8_t* __restrict a, const uint8_t* __restrict b,
               const uint8_t* __restrict c, uint8_t* __restrict out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] >> 2) + (b[i] >> 1) + (c[i] >> 2));
}

}  // namespace

void weaveFields(const uint8_t* stacked, uint8_t* frame, size_t rowBytes, int height) {
    const int half = height / 2;
    for (int i = 0; i < half; ++i) {
        std::memcpy(frame + 2 * i * rowBytes, stacked + i * rowBytes, rowBytes);
        std::memcpy(frame + (2 * i + 1) * rowBytes, stacked + (half + i) * rowBytes, rowBytes);
    }
}

void doubleLines(const uint8_t* field, uint8_t* frame, size_t rowBytes, int height) {
    for (int i = 0; i < height; ++i) {
        const uint8_t* line = field + i * rowBytes;
        uint8_t* even = frame + 2 * i * rowBytes;
        std::memcpy(even, line, rowBytes);
        if (i + 1 < height)
            averageRows(line, line + rowBytes, even + rowBytes, rowBytes);
        else
            std::memcpy(even + rowBytes, line, rowBytes);
    }
}

void deinterlaceLineAverage(const uint8_t* source, uint8_t* target, size_t rowBytes, int height) {
    for (int y = 0; y < height; y += 2) {
        const uint8_t* even = source + y * rowBytes;
        std::memcpy(target + y * rowBytes, even, rowBytes);
        if (y + 1 >= height) break;
        uint8_t* odd = target + (y + 1) * rowBytes;
        if (y + 2 < height)
            averageRows(even, even + 2 * rowBytes, odd, rowBytes);
        else
            std::memcpy(odd, even, rowBytes);
    }
}

void deinterlaceBlend(const uint8_t* source, uint8_t* target, size_t rowBytes, int height) {
    if (height < 2) {
        std::memcpy(target, source, rowBytes * height);
        return;
    }
    averageRows(source, source + rowBytes, target, rowBytes);
    for (int y = 1; y + 1 < height; ++y) {
        const uint8_t* here = source + y * rowBytes;
        blendRows(here - rowBytes, here, here + rowBytes, target + y * rowBytes, rowBytes);
    }
    const size_t last = (height - 1) * rowBytes;
    averageRows(source + last, source + last - rowBytes, target + last, rowBytes);
}

void CombAdaptiveDeinterlacer::measureRow(const uint8_t* __restrict above,
                                          const uint8_t* __restrict here,
                                          const uint8_t* __restrict below,
                                          int32_t* __restrict measure, int width) {
    int32_t* __restrict terms = terms_.data();
    const int bytes = 3 * width;
    for (int i = 0; i < bytes; ++i) {
        const int32_t a = above[i], h = here[i], b = below[i];
        const int32_t d = a - b;
        terms[i] = (a - h) * (b - h) - ((d * d * 625) >> 12);
    }
    // Green weighs 6, red 3, blue 1 (bytes are blue, green, red).
    for (int x = 0; x < width; ++x)
        measure[x] = terms[3 * x] + 6 * terms[3 * x + 1] + 3 * terms[3 * x + 2];
}

void CombAdaptiveDeinterlacer::blendOddRow(const uint8_t* __restrict above,
                                           const uint8_t* __restrict here,
                                           const uint8_t* __restrict below,
                                           uint8_t* __restrict target, int width) {
    const int32_t* __restrict prev = measures_.data();
    const int32_t* __restrict cur = prev + width;
    const int32_t* __restrict next = cur + width;
    uint8_t* __restrict mask = byteMask_.data();
    for (int x = 0; x < width; ++x) {
        const uint8_t m = (prev[x] + 2 * cur[x] + next[x]) > kCombThreshold ? 0xFF : 0;
        mask[3 * x] = m;
        mask[3 * x + 1] = m;
        mask[3 * x + 2] = m;
    }
    const int bytes = 3 * width;
    for (int i = 0; i < bytes; ++i) {
        const uint8_t average = static_cast<uint8_t>((above[i] + below[i]) >> 1);
        target[i] = static_cast<uint8_t>(here[i] ^ ((here[i] ^ average) & mask[i]));
    }
}

void CombAdaptiveDeinterlacer::run(const uint8_t* source, uint8_t* target, int width,
                                   size_t rowBytes, int height) {
    if (height < 2 || width <= 0) {
        std::memcpy(target, source, rowBytes * height);
        return;
    }
    terms_.resize(3 * width);
    measures_.resize(3 * width);
    byteMask_.resize(3 * width);
    auto row = [&](int y) {
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
        return source + y * rowBytes;
    };
    int32_t* prev = measures_.data();
    int32_t* cur = prev + width;
    int32_t* next = cur + width;
    // Rows 0 and 1 seed the window; each odd row then needs only the row below measured.
    measureRow(row(-1), row(0), row(1), prev, width);
    measureRow(row(0), row(1), row(2), cur, width);
    for (int y = 0; y < height; y += 2) {
        std::memcpy(target + y * rowBytes, row(y), rowBytes);
        const int odd = y + 1;
        if (odd >= height) break;
        if (odd > 1) {
            std::memcpy(prev, next, width * sizeof(int32_t));
            measureRow(row(odd - 1), row(odd), row(odd + 1), cur, width);
        }
        measureRow(row(odd), row(odd + 1), row(odd + 2), next, width);
        blendOddRow(row(odd - 1), row(odd), row(odd + 1), target + odd * rowBytes, width);
    }
}

int deinterlaceModeFor(int setting, int playState) {
    if (setting != 99) return setting;
    const bool playing = playState == 3 || playState == 4 || playState == 7 || playState == 13;
    return playing ? 2 : 3;
}

bool deblockWanted(int deblockSetting, int playState) {
    if (deblockSetting != 0) return true;
    return !(playState == 3 || playState == 7 || playState == 13);
}

void deinterlace(int mode, const uint8_t* source, uint8_t* target, int width, size_t rowBytes,
                 int height, CombAdaptiveDeinterlacer& combAdaptive) {
    switch (mode) {
        case 1:
            deinterlaceLineAverage(source, target, rowBytes, height);
            break;
        case 2:
            deinterlaceBlend(source, target, rowBytes, height);
            break;
        case 3:
            combAdaptive.run(source, target, width, rowBytes, height);
            break;
        default:
            std::memcpy(target, source, rowBytes * height);
    }
}

}  // namespace dl
