/*
 * Holds a decoded picture either as BGR rows written by a decoder or as padded 4:2:0 planes, and
 * produces the picture to show on request. Writing through decodeTarget or reporting yuvWritten
 * clears the cached shown picture. picture, lineDoubled and render first deblock held planes once
 * if the options want it, then weave, de-interlace, double or scale in one line pass through
 * runPass. shown_ is kept with a key of kind, mode and deblock state, so a repeated request with
 * the same settings returns it without work.
 */
#include "codec/DecodedPicture.h"

#include "codec/ScalingTarget.h"

namespace dl {

void DecodedPicture::resize(int width, int height, size_t rowBytes) {
    // release also drops the planes and quantisers, so the next yuvTarget call allocates for the
    // new size.
    release();
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    const size_t pictureBytes = rowBytes * static_cast<size_t>(height);
    decoded_.assign(pictureBytes, 0);
    // Large enough for a woven frame (same size) and a doubled field (twice).
    shown_.assign(2 * pictureBytes, 0);
    // The row tables point into decoded_, so they are built only after it has been assigned.
    stackedRows_ = stackedFieldRows(decoded_.data(), rowBytes, height);
    rows_ = frameRows(decoded_.data(), rowBytes, height);
}

uint8_t* DecodedPicture::decodeTarget() {
    // A BGR picture replaces any held planes, and clearing the key makes the next request rebuild
    // shown_.
    yuvHeld_ = false;
    shownKey_ = {};
    return decoded_.data();
}

YuvPlanes DecodedPicture::yuvTarget() {
    // Allocated once per resize and reused for later pictures, with strides and heights rounded as
    // Plane requires. For example, 720 × 576 gives chroma of 360 × 288, strides of 736 and 384,
    // and 423936 luma bytes plus 2 × 110592 chroma bytes.
    if (yuvBuffer_.empty() && width_ > 0) {
        const int chromaWidth = (width_ + 1) / 2;
        const int chromaHeight = (height_ + 1) / 2;
        yuv_.yStride = roundUpTo32(width_);
        yuv_.uvStride = roundUpTo32(chromaWidth);
        const size_t lumaBytes = size_t(yuv_.yStride) * size_t(roundUpTo16(height_));
        const size_t chromaBytes = size_t(yuv_.uvStride) * size_t(roundUpTo16(chromaHeight));
        yuvBuffer_.assign(lumaBytes + 2 * chromaBytes, 0);
        yuv_.y = yuvBuffer_.data();
        yuv_.u = yuv_.y + lumaBytes;
        yuv_.v = yuv_.u + chromaBytes;
    }
    return yuv_;
}

void DecodedPicture::yuvWritten(bool interlaced) {
    yuv_.interlaced = interlaced;
    yuvHeld_ = true;
    yuvDeblocked_ = false;
    shownKey_ = {};
}

void DecodedPicture::deblockIfWanted(const PictureOptions& options, PlayPace pace) {
    // Skips the work when the option or pace does not want it, when the planes are already
    // filtered, or when no quantisers are known.
    if (!deblockWanted(options.deblock, pace) || yuvDeblocked_ || quantisers_.empty()) return;
    const int chromaWidth = (width_ + 1) / 2;
    const int chromaHeight = (height_ + 1) / 2;
    deblocker_.run({yuv_.y, width_, height_, yuv_.yStride},
                   {yuv_.u, chromaWidth, chromaHeight, yuv_.uvStride},
                   {yuv_.v, chromaWidth, chromaHeight, yuv_.uvStride}, quantisers_,
                   height_ >= kFieldStackedMinHeight);
    // The plain picture is gone: from now on it is shown deblocked.
    yuvDeblocked_ = true;
}

void DecodedPicture::runPass(const PictureOptions& options, PlayPace pace, bool doubleField,
                             LineTarget& target) {
    if (yuvHeld_) deblockIfWanted(options, pace);
    const ColourLineKernels& kernels = colourLineKernels();
    // A doubled field is never treated as stacked; frames count as stacked only from 480 lines on.
    const bool stacked = !doubleField && height_ >= kFieldStackedMinHeight;
    YuvFrameSource planar(yuv_, width_, height_, stacked, kernels);
    BgrRowSource packed(stacked ? stackedRows_ : rows_, width_, kernels);
    // Both sources are built, but only the planar one is read while planes are held; otherwise the
    // BGR rows are read, in frame order when stacked.
    LineSource& source = yuvHeld_ ? static_cast<LineSource&>(planar) : packed;
    if (doubleField) {
        DoubledFieldSource doubled(source);
        pass_.run(1, doubled, target);
    } else {
        // The de-interlace mode applies only to stacked frames; a doubled field always runs with
        // mode 1.
        pass_.run(stacked ? deinterlaceModeFor(options.deInterlace, pace) : 0, source, target);
    }
}

const uint8_t* DecodedPicture::picture(const PictureOptions& options, PlayPace pace) {
    const bool stacked = height_ >= kFieldStackedMinHeight;
    const int mode = stacked ? deinterlaceModeFor(options.deInterlace, pace) : 0;
    // Short BGR pictures need no work and are returned in place.
    if (!yuvHeld_ && !stacked) return decoded_.data();
    // Deblocking runs before the key is built, so the key records whether the planes are filtered.
    if (yuvHeld_) deblockIfWanted(options, pace);
    const ShownKey key{1, mode, yuvDeblocked_};
    if (shownKey_ == key) return shown_.data();
    // Stacked BGR fields with mode 0 need only weaving.
    if (!yuvHeld_ && mode == 0) {
        weaveFields(decoded_.data(), shown_.data(), rowBytes_, height_);
    } else {
        PackedBgrTarget target(shown_.data(), rowBytes_, width_, colourLineKernels());
        runPass(options, pace, false, target);
    }
    shownKey_ = key;
    return shown_.data();
}

const uint8_t* DecodedPicture::lineDoubled(const PictureOptions& options, PlayPace pace) {
    if (yuvHeld_) deblockIfWanted(options, pace);
    const ShownKey key{2, 1, yuvDeblocked_};
    if (shownKey_ == key) return shown_.data();
    PackedBgrTarget target(shown_.data(), rowBytes_, width_, colourLineKernels());
    runPass(options, pace, true, target);
    shownKey_ = key;
    return shown_.data();
}

bool DecodedPicture::render(const PictureOptions& options, PlayPace pace, uint8_t* target,
                            int width, int height, size_t rowBytes, int bytesPerPixel) {
    if (empty() || !target || width <= 0 || height <= 0 || width > width_ ||
        height > shownHeight() || (bytesPerPixel != 3 && bytesPerPixel != 4))
        return false;
    // Any smaller size goes through the scaling target, while a matching size is written directly.
    // render never reads or updates shown_.
    if (width != width_ || height != shownHeight()) {
        ScalingTarget scaled(target, rowBytes, width, height, width_, shownHeight(), bytesPerPixel);
        runPass(options, pace, isField(), scaled);
    } else if (bytesPerPixel == 4) {
        PackedBgrxTarget packed(target, rowBytes, width);
        runPass(options, pace, isField(), packed);
    } else {
        PackedBgrTarget packed(target, rowBytes, width, colourLineKernels());
        runPass(options, pace, isField(), packed);
    }
    return true;
}

void DecodedPicture::release() {
    width_ = height_ = 0;
    rowBytes_ = 0;
    decoded_ = {};
    shown_ = {};
    shownKey_ = {};
    stackedRows_ = {};
    rows_ = {};
    yuvBuffer_ = {};
    yuv_ = {};
    yuvHeld_ = yuvDeblocked_ = false;
    quantisers_ = {};
}

}  // namespace dl
