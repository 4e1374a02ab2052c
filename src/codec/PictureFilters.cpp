/*
 * Row operations on packed BGR24 pictures. Field weaving and line doubling copy or average whole
 * rows. The row tables present a frame, or two stacked fields, in frame order. deinterlace wraps a
 * row table and a target picture as the line source and target of a LinePass. Two small functions
 * combine the DeInterlace and Deblock settings with the play pace to give the behaviour in effect.
 */
#include "codec/PictureFilters.h"

#include <cstring>

#include "codec/RowLoop.h"

namespace dl {
namespace {

DL_ROW_LOOP void averageRows(const uint8_t* __restrict a, const uint8_t* __restrict b,
                             uint8_t* __restrict out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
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
        // Every field line but the last gets an averaged line below it; the last is repeated, so
        // the frame is exactly 2 × height lines.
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
    // An odd height leaves the last line out of both halves, so it is read in place.
    if (height % 2) rows[height - 1] = stacked + (height - 1) * rowBytes;
    return rows;
}

int deinterlaceModeFor(int setting, PlayPace pace) {
    // 99 means automatic: with blendFields set the result is 2, otherwise 3.
    if (setting != 99) return setting;
    return pace.blendFields ? 2 : 3;
}

bool deblockWanted(int deblockSetting, PlayPace pace) {
    return deblockSetting != 0 || !pace.deblockOnlyBySetting;
}

void deinterlace(int mode, const RowTable& rows, uint8_t* target, int width, size_t rowBytes,
                 LinePass& pass) {
    const ColourLineKernels& kernels = colourLineKernels();
    // Source and target are built per call on the shared kernels; the pass itself keeps its
    // scratch storage between calls.
    BgrRowSource source(rows, width, kernels);
    PackedBgrTarget packed(target, rowBytes, width, kernels);
    pass.run(mode, source, packed);
}

}  // namespace dl
