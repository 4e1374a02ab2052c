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
    stackedRows_ = stackedFieldRows(decoded_.data(), rowBytes, height);
    frameRows_ = frameRows(decoded_.data(), rowBytes, height);
    frameOrder_ = false;
    yuvPending_ = false;
}

void DecodedPicture::storeYuv(const YuvPlanes& planes) {
    yuv_ = planes;
    yuvPending_ = true;
    frameOrder_ = true;
}

void DecodedPicture::convertPendingYuv() {
    if (!yuvPending_) return;
    yuvPending_ = false;
    const YuvPlanes& planes = yuv_;
    const bool stacked = height_ >= kFieldStackedMinHeight;
    for (int y = 0; y < height_; ++y) {
        const int half = height_ / 2;
        const int frameLine =
            !stacked || y >= 2 * half ? y : (y < half ? 2 * y : 2 * (y - half) + 1);
        yuvToBgr_.convertLine(planes, y, width_, decoded_.data() + frameLine * rowBytes_);
    }
}

const uint8_t* DecodedPicture::picture(const PictureOptions& options, int playState) {
    convertPendingYuv();
    if (height_ < kFieldStackedMinHeight) return decoded_.data();
    const int mode = deinterlaceModeFor(options.deInterlace, playState);
    if (frameOrder_) {
        if (mode == 0) return decoded_.data();
        deinterlace(mode, frameRows_, post_.data(), width_, rowBytes_, combAdaptive_);
        return post_.data();
    }
    if (mode == 0)
        weaveFields(decoded_.data(), post_.data(), rowBytes_, height_);
    else
        deinterlace(mode, stackedRows_, post_.data(), width_, rowBytes_, combAdaptive_);
    return post_.data();
}

const uint8_t* DecodedPicture::lineDoubled() {
    convertPendingYuv();
    doubleLines(decoded_.data(), post_.data(), rowBytes_, height_);
    return post_.data();
}

void DecodedPicture::release() {
    width_ = height_ = 0;
    rowBytes_ = 0;
    decoded_ = {};
    post_ = {};
    stackedRows_ = {};
    frameRows_ = {};
    frameOrder_ = false;
    yuvPending_ = false;
}

}  // namespace dl
