#include "codec/PictureFilters.h"

#include <cstring>

#include "codec/RowLoop.h"

namespace dl {
namespace {

// Above this weighted comb measure an odd-line pixel is interpolated.
constexpr int32_t kCombThreshold = 2916;

DL_ROW_LOOP void averageRows(const uint8_t* __restrict a, const uint8_t* __restrict b,
                             uint8_t* __restrict out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
}

DL_ROW_LOOP void blendRows(const uint8_t* __restrict a, const uint8_t* __restrict b,
                           const uint8_t* __restrict c, uint8_t* __restrict out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] >> 2) + (b[i] >> 1) + (c[i] >> 2));
}

// Comb measure of each pixel of a line from the line and its neighbours: per colour byte
// (above − here) × (below − here) − (above − below)² × 625 / 4096, weighted green 6, red 3,
// blue 1 (bytes are blue, green, red).
DL_ROW_LOOP void measureRow(const uint8_t* __restrict above, const uint8_t* __restrict here,
                            const uint8_t* __restrict below, int32_t* __restrict terms,
                            int32_t* __restrict measure, int width) {
    const int bytes = 3 * width;
    for (int i = 0; i < bytes; ++i) {
        const auto aboveMinusHere = static_cast<int16_t>(above[i] - here[i]);
        const auto belowMinusHere = static_cast<int16_t>(below[i] - here[i]);
        const auto aboveMinusBelow = static_cast<int16_t>(above[i] - below[i]);
        const int32_t squared = int32_t{aboveMinusBelow} * aboveMinusBelow;
        terms[i] = int32_t{aboveMinusHere} * belowMinusHere - ((squared * 625) >> 12);
    }
    for (int x = 0; x < width; ++x)
        measure[x] = terms[3 * x] + 6 * terms[3 * x + 1] + 3 * terms[3 * x + 2];
}

// An odd line: pixels whose measure m(y − 1) + 2 m(y) + m(y + 1) exceeds the threshold
// become the average of the pixels above and below; the others stay.
DL_ROW_LOOP void blendOddRow(const uint8_t* __restrict above, const uint8_t* __restrict here,
                             const uint8_t* __restrict below, const int32_t* __restrict prev,
                             const int32_t* __restrict cur, const int32_t* __restrict next,
                             uint8_t* __restrict mask, uint8_t* __restrict target, int width) {
    for (int x = 0; x < width; ++x) {
        const uint8_t m = (prev[x] + 2 * cur[x] + next[x]) > kCombThreshold ? 0xFF : 0;
        mask[3 * x] = m;
        mask[3 * x + 1] = m;
        mask[3 * x + 2] = m;
    }
    const int bytes = 3 * width;
    for (int i = 0; i < bytes; ++i) {
        const auto average = static_cast<uint8_t>((above[i] + below[i]) >> 1);
        target[i] = static_cast<uint8_t>(here[i] ^ ((here[i] ^ average) & mask[i]));
    }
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

RowTable frameRows(const uint8_t* frame, size_t rowBytes, int height) {
    RowTable rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = frame + y * rowBytes;
    return rows;
}

RowTable stackedFieldRows(const uint8_t* stacked, size_t rowBytes, int height) {
    RowTable rows(height);
    const int half = height / 2;
    for (int i = 0; i < half; ++i) {
        rows[2 * i] = stacked + i * rowBytes;
        rows[2 * i + 1] = stacked + (half + i) * rowBytes;
    }
    if (height % 2) rows[height - 1] = stacked + (height - 1) * rowBytes;
    return rows;
}

void deinterlaceLineAverage(const RowTable& rows, uint8_t* target, size_t rowBytes) {
    const int height = static_cast<int>(rows.size());
    for (int y = 0; y < height; y += 2) {
        std::memcpy(target + y * rowBytes, rows[y], rowBytes);
        if (y + 1 >= height) break;
        uint8_t* odd = target + (y + 1) * rowBytes;
        if (y + 2 < height)
            averageRows(rows[y], rows[y + 2], odd, rowBytes);
        else
            std::memcpy(odd, rows[y], rowBytes);
    }
}

void deinterlaceBlend(const RowTable& rows, uint8_t* target, size_t rowBytes) {
    const int height = static_cast<int>(rows.size());
    if (height < 2) {
        if (height == 1) std::memcpy(target, rows[0], rowBytes);
        return;
    }
    averageRows(rows[0], rows[1], target, rowBytes);
    for (int y = 1; y + 1 < height; ++y)
        blendRows(rows[y - 1], rows[y], rows[y + 1], target + y * rowBytes, rowBytes);
    averageRows(rows[height - 1], rows[height - 2], target + (height - 1) * rowBytes, rowBytes);
}

void CombAdaptiveDeinterlacer::run(const RowTable& rows, uint8_t* target, int width,
                                   size_t rowBytes) {
    const int height = static_cast<int>(rows.size());
    if (height < 2 || width <= 0) {
        for (int y = 0; y < height; ++y)
            std::memcpy(target + y * rowBytes, rows[y], rowBytes);
        return;
    }
    terms_.resize(3 * width);
    measures_.resize(3 * width);
    byteMask_.resize(3 * width);
    auto row = [&](int y) { return rows[y < 0 ? 0 : (y >= height ? height - 1 : y)]; };
    int32_t* prev = measures_.data();
    int32_t* cur = prev + width;
    int32_t* next = cur + width;
    int32_t* terms = terms_.data();
    // Each line is measured once: m(y − 1) of an odd line is m(y + 1) of the one before.
    measureRow(row(-1), row(0), row(1), terms, prev, width);
    for (int y = 0; y < height; y += 2) {
        std::memcpy(target + y * rowBytes, row(y), rowBytes);
        const int odd = y + 1;
        if (odd >= height) break;
        if (odd > 1) std::swap(prev, next);
        measureRow(row(odd - 1), row(odd), row(odd + 1), terms, cur, width);
        measureRow(row(odd), row(odd + 1), row(odd + 2), terms, next, width);
        blendOddRow(row(odd - 1), row(odd), row(odd + 1), prev, cur, next, byteMask_.data(),
                    target + odd * rowBytes, width);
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

void deinterlace(int mode, const RowTable& rows, uint8_t* target, int width, size_t rowBytes,
                 CombAdaptiveDeinterlacer& combAdaptive) {
    switch (mode) {
        case 1:
            deinterlaceLineAverage(rows, target, rowBytes);
            break;
        case 2:
            deinterlaceBlend(rows, target, rowBytes);
            break;
        case 3:
            combAdaptive.run(rows, target, width, rowBytes);
            break;
        default:
            for (size_t y = 0; y < rows.size(); ++y)
                std::memcpy(target + y * rowBytes, rows[y], rowBytes);
    }
}

}  // namespace dl
