#include "playback/FrameDecoders.h"

#include <cstring>

#include "codec/FrameRecord.h"
#include "formats/CDriveRecChannel.h"
#include "platform/FileSearch.h"

namespace dl {

PaneFrame paneFrameOf(const CDriveRecChannel& channel, int fileIndex, int frameIndex,
                      int driveIndex) {
    PaneFrame pane;
    pane.channel = channel.channelIndex();
    pane.driveIndex = driveIndex;
    if (fileIndex < 0 || fileIndex >= channel.fileCount()) return pane;
    const CInfoVdxFile& file = channel.file(fileIndex);
    if (const FRAMEINFOVIDEO* frame = file.GetFrame(frameIndex)) pane.frame = *frame;
    pane.fileIndex = fileIndex;
    pane.frameNumber = 0;
    pane.frameCount = 0;
    for (int f = 0; f < channel.fileCount(); ++f) {
        if (f < fileIndex) pane.frameNumber += channel.file(f).frameCount();
        pane.frameCount += channel.file(f).frameCount();
    }
    pane.frameNumber += frameIndex;
    pane.fileName = fileNameOf(file.GetDataPath());
    return pane;
}

void attachPicture(PaneFrame& frame, const ShownPicture& picture) {
    frame.bgr = picture.bgr.data();
    frame.width = picture.width;
    frame.height = picture.height;
    frame.rowBytes = size_t(picture.width) * 3;
}

FrameDecoders::FrameDecoders() {
    for (auto& codec : mpeg4_)
        codec = std::make_unique<CCodecMpeg4>();
}

void FrameDecoders::setOptions(const PictureOptions& options, const PlayStateSource* playState) {
    for (auto& codec : mpeg4_) {
        codec->setOptions(options);
        codec->setPlayStateSource(playState);
    }
    jpeg_.setOptions(options);
    jpeg_.setPlayStateSource(playState);
}

bool FrameDecoders::feed(int channel, const uint8_t* record, size_t length) {
    if (channel < 0 || channel > 2) return false;
    const PictureSize size = pictureSizeOfRecord(record, length);
    return mpeg4_[size_t(channel)]->Decode(size.width, size.height, record, length);
}

bool FrameDecoders::decode(int channel, int codingKind, const uint8_t* record, size_t length) {
    if (channel < 0 || channel > 2) return false;
    if (codingKind == 2) return decodeMpeg4(channel, record, length);
    if (codingKind != 1 || !jpeg_.Decode(record, length)) return false;
    const int width = jpeg_.width(), height = jpeg_.height();
    const bool field = height * 2 < width;
    keep(channel, field ? jpeg_.GetLineDoubled() : jpeg_.GetPicture(), size_t(width) * 3, width,
         field ? height * 2 : height);
    return true;
}

bool FrameDecoders::decodeMpeg4(int channel, const uint8_t* record, size_t length) {
    if (!feed(channel, record, length)) return false;
    CCodecMpeg4& codec = *mpeg4_[size_t(channel)];
    const int width = codec.decWidth(), height = codec.decHeight();
    const bool field = height * 2 < width;
    const uint8_t* rows = field ? codec.GetLineDoubled() : codec.GetPicture();
    if (!rows) return false;
    keep(channel, rows, codec.rowBytes(), width, field ? height * 2 : height);
    return true;
}

void FrameDecoders::keep(int channel, const uint8_t* rows, size_t rowBytes, int width, int height) {
    ShownPicture& shown = shown_[size_t(channel)];
    const size_t lineBytes = size_t(width) * 3;
    shown.bgr.resize(lineBytes * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(shown.bgr.data() + size_t(y) * lineBytes, rows + size_t(y) * rowBytes,
                    lineBytes);
    shown.width = width;
    shown.height = height;
}

}  // namespace dl
