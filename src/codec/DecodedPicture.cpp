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
    yuvBuffer_ = {};
    yuv_ = {};
    yuvHeld_ = yuvDeblocked_ = false;
    converted_ = Conversion::None;
    quantisers_ = {};
}

YuvPlanes DecodedPicture::yuvTarget() {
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
    yuvHeld_ = false;
    return yuv_;
}

void DecodedPicture::yuvWritten(bool interlaced) {
    yuv_.interlaced = interlaced;
    yuvHeld_ = true;
    yuvDeblocked_ = false;
    converted_ = Conversion::None;
    frameOrder_ = true;
}

void DecodedPicture::convertYuv(bool deblock) {
    if (!yuvHeld_) return;
    const bool stacked = height_ >= kFieldStackedMinHeight;
    if (deblock && !yuvDeblocked_ && !quantisers_.empty()) {
        const int chromaWidth = (width_ + 1) / 2;
        const int chromaHeight = (height_ + 1) / 2;
        deblocker_.run({yuv_.y, width_, height_, yuv_.yStride},
                       {yuv_.u, chromaWidth, chromaHeight, yuv_.uvStride},
                       {yuv_.v, chromaWidth, chromaHeight, yuv_.uvStride}, quantisers_, stacked);
        yuvDeblocked_ = true;
    }
    // Once deblocked in place, the plain picture is gone: it is shown deblocked.
    const Conversion wanted = yuvDeblocked_ ? Conversion::Deblocked : Conversion::Plain;
    if (converted_ == wanted) return;
    converted_ = wanted;
    const int half = height_ / 2;
    for (int y = 0; y < height_; ++y) {
        const int frameLine =
            !stacked || y >= 2 * half ? y : (y < half ? 2 * y : 2 * (y - half) + 1);
        yuvToBgr_.convertLine(yuv_, y, width_, decoded_.data() + frameLine * rowBytes_);
    }
}

const uint8_t* DecodedPicture::picture(const PictureOptions& options, int playState) {
    convertYuv(deblockWanted(options.deblock, playState));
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

const uint8_t* DecodedPicture::lineDoubled(const PictureOptions& options, int playState) {
    convertYuv(deblockWanted(options.deblock, playState));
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
    yuvBuffer_ = {};
    yuv_ = {};
    yuvHeld_ = yuvDeblocked_ = false;
    converted_ = Conversion::None;
    quantisers_ = {};
}

}  // namespace dl
