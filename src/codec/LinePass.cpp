/*
 * Builds pictures line by line. LinePass::run asks lineAt for the frame lines a de-interlace mode
 * needs; lineAt converts them through the LineSource into an eight-slot cache. Each output line,
 * either a cached line or the shared result line, goes to the LineTarget in order. prepare sizes
 * one storage block for the cache and the result line at the start of each run, and source_ is set
 * only while run executes.
 */
#include "codec/LinePass.h"

#include <algorithm>

namespace dl {

void YuvFrameSource::line(int y, ColourLine out) {
    const int half = height_ / 2;
    const int stored = !stacked_ || y >= 2 * half ? y : (y % 2 == 0 ? y / 2 : half + y / 2);
    const size_t chroma = size_t(chromaLineOf(stored, planes_.interlaced));
    kernels_.fromYuv(planes_.y + size_t(stored) * size_t(planes_.yStride),
                     planes_.u + chroma * size_t(planes_.uvStride),
                     planes_.v + chroma * size_t(planes_.uvStride), width_, out);
}

void LinePass::prepare(int width) {
    const size_t samples = size_t(width + colourLinePadding(width));
    // One block holds eight cached lines plus the result line, three colour planes each; resizing
    // may move it, so the lines are carved out again on every run.
    storage_.resize((kCachedLines + 1) * 3 * samples);
    uint8_t* next = storage_.data();
    auto take = [&] {
        const ColourLine line{next, next + samples, next + 2 * samples};
        next += 3 * samples;
        return line;
    };
    for (ColourLine& line : cache_)
        line = take();
    result_ = take();
    // -1 marks every slot empty, since lineAt never asks for a negative line.
    cachedLine_.fill(-1);
}

const ColourLine& LinePass::lineAt(int y) {
    y = std::clamp(y, 0, source_->height() - 1);
    // Line y lives in slot y mod 8; mode 3 uses at most five neighbouring lines, which fall into
    // distinct slots, so none evicts another still in use.
    const size_t slot = size_t(y % kCachedLines);
    if (cachedLine_[slot] != y) {
        source_->line(y, cache_[slot]);
        cachedLine_[slot] = y;
    }
    return cache_[slot];
}

void LinePass::run(int mode, LineSource& source, LineTarget& target, SimdLevel level) {
    const int width = source.width();
    const int height = source.height();
    if (width <= 0 || height <= 0) return;
    source_ = &source;
    prepare(width);
    const ColourLineKernels& kernels = colourLineKernels(level);
    for (int y = 0; y < height; ++y) {
        const bool odd = y % 2 == 1;
        if (mode == 1 && odd) {
            if (y + 1 < height) kernels.average(lineAt(y - 1), lineAt(y + 1), width, result_);
            target.put(y, y + 1 < height ? result_ : lineAt(y - 1));
        } else if (mode == 2 && height > 1) {
            if (y == 0 || y == height - 1)
                kernels.average(lineAt(y), lineAt(y == 0 ? 1 : y - 1), width, result_);
            else
                kernels.blend(lineAt(y - 1), lineAt(y), lineAt(y + 1), width, result_);
            // result_ is reused for every line, so the target must take the line before the next
            // put.
            target.put(y, result_);
        } else if (mode == 3 && odd) {
            const ColourLine lines[5] = {lineAt(y - 2), lineAt(y - 1), lineAt(y), lineAt(y + 1),
                                         lineAt(y + 2)};
            kernels.combInterpolate(lines, width, result_);
            target.put(y, result_);
        } else {
            target.put(y, lineAt(y));
        }
    }
    source_ = nullptr;
}

void PackedBgrxTarget::put(int y, const ColourLine& line) {
    // Writes B, G, R and an opaque 255 per pixel; bytes beyond 4 × width in each row are left
    // alone.
    uint8_t* out = picture_ + size_t(y) * rowBytes_;
    for (int x = 0; x < width_; ++x) {
        out[4 * x] = line.blue[x];
        out[4 * x + 1] = line.green[x];
        out[4 * x + 2] = line.red[x];
        out[4 * x + 3] = 255;
    }
}

}  // namespace dl
