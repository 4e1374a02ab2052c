#include "codec/DecodedPicture.h"

namespace dl {

void DecodedPicture::resize(int width, int height, size_t rowBytes) {
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    const size_t pictureBytes = rowBytes * static_cast<size_t>(height);
    decoded_.assign(pictureBytes, 0);
    // Large enough for both uses: a woven frame (same size) and a doubled field (twice).
    post_.assign(2 * pictureBytes, 0);
}

void DecodedPicture::weaveWhenStacked() {
    if (height_ >= kFieldStackedMinHeight)
        weaveFields(decoded_.data(), post_.data(), rowBytes_, height_);
}

const uint8_t* DecodedPicture::picture(const PictureOptions& options, int playState) {
    if (height_ < kFieldStackedMinHeight) return decoded_.data();
    const int mode = deinterlaceModeFor(options.deInterlace, playState);
    if (mode == 0) return post_.data();
    deinterlace(mode, post_.data(), decoded_.data(), width_, rowBytes_, height_, combAdaptive_);
    return decoded_.data();
}

const uint8_t* DecodedPicture::lineDoubled() {
    doubleLines(decoded_.data(), post_.data(), rowBytes_, height_);
    return post_.data();
}

void DecodedPicture::release() {
    width_ = height_ = 0;
    rowBytes_ = 0;
    decoded_ = {};
    post_ = {};
}

}  // namespace dl
