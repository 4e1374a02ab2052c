/*
 * Turns a channel's frame records into pictures. Each of channels 0 to 2 has its own MPEG-4
 * decoder, and one JPEG decoder serves them all. decode passes a record to the right decoder, then
 * render writes the result into that channel's entry in shown_. takeShown hands that buffer out
 * and installs a spare for the next render to fill. paneFrameOf builds a pane's description of a
 * frame, and attachPicture points that description at a shown picture's bytes. setOptions has to
 * reach every decoder so that all channels follow the same settings.
 */
#include "playback/FrameDecoders.h"

#include <algorithm>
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
    // With an out-of-range file the pane keeps only its channel and drive index and its default
    // frame fields.
    if (fileIndex < 0 || fileIndex >= channel.fileCount()) return pane;
    const CInfoVdxFile& file = channel.file(fileIndex);
    if (const FRAMEINFOVIDEO* frame = file.GetFrame(frameIndex)) pane.frame = *frame;
    pane.fileIndex = fileIndex;
    pane.frameNumber = 0;
    pane.frameCount = 0;
    // frameNumber adds up the frames of earlier files, and frameCount adds up all of them. With
    // files of 100 and 80 frames, fileIndex 1 and frameIndex 5 give frame 105 of 180.
    for (int f = 0; f < channel.fileCount(); ++f) {
        if (f < fileIndex) pane.frameNumber += channel.file(f).frameCount();
        pane.frameCount += channel.file(f).frameCount();
    }
    pane.frameNumber += frameIndex;
    pane.fileName = fileNameOf(file.GetDataPath());
    return pane;
}

void attachPicture(PaneFrame& frame, const ShownPicture& picture) {
    // frame.bgr borrows the picture's buffer and stays valid only while that vector is neither
    // resized nor freed.
    frame.bgr = picture.bgr.data();
    frame.width = picture.width;
    frame.height = picture.height;
    frame.bytesPerPixel = picture.bytesPerPixel;
    frame.rowBytes = size_t(picture.width) * size_t(picture.bytesPerPixel);
}

// All three decoders exist from construction on, so setOptions, feed and render never meet a null
// pointer.
FrameDecoders::FrameDecoders() {
    for (auto& codec : mpeg4_)
        codec = std::make_unique<CCodecMpeg4>();
}

void FrameDecoders::setOptions(const PictureOptions& options, const PlayPaceSource* pace) {
    for (auto& codec : mpeg4_) {
        codec->setOptions(options);
        codec->setPlayPaceSource(pace);
    }
    jpeg_.setOptions(options);
    jpeg_.setPlayPaceSource(pace);
}

bool FrameDecoders::feed(int channel, const uint8_t* record, size_t length) {
    // Only channels 0 to 2 have a decoder, so any other channel is rejected before mpeg4_ is
    // indexed.
    if (channel < 0 || channel > 2) return false;
    // The picture size comes from the record's own bytes and is passed to the decoder along with
    // the record.
    const PictureSize size = pictureSizeOfRecord(record, length);
    return mpeg4_[size_t(channel)]->Decode(size.width, size.height, record, length);
}

bool FrameDecoders::decode(int channel, CodecKind codecKind, const uint8_t* record, size_t length,
                           PictureShape shape) {
    if (channel < 0 || channel > 2) return false;
    // Because of the short-circuit, render runs only when the decoder accepted the record.
    if (codecKind == CodecKind::Mpeg4)
        return feed(channel, record, length) && render(channel, *mpeg4_[size_t(channel)], shape);
    // Any kind other than Mpeg4 or Jpeg returns false without touching a decoder.
    return codecKind == CodecKind::Jpeg && jpeg_.Decode(record, length) &&
           render(channel, jpeg_, shape);
}

ShownPicture FrameDecoders::takeShown(int channel, std::vector<uint8_t> spare) {
    // at() throws for a channel outside 0 to 2, whereas decode returns false for one.
    ShownPicture& shown = shown_.at(size_t(channel));
    ShownPicture taken = std::move(shown);
    // shown is left empty (width 0) until the next render. The spare becomes its storage, and
    // render's resize keeps the spare's capacity.
    shown = ShownPicture{};
    shown.bgr = std::move(spare);
    return taken;
}

// The picture as shown (a field line-doubled, stacked fields woven and de-interlaced) is
// written straight into the channel's shown picture, in one pass: at its own size in
// BGR24, or for a pane at most the pane's size in 32-bit pixels (a pane larger than the
// picture scales it up itself).
template <typename Codec>
bool FrameDecoders::render(int channel, Codec& codec, PictureShape shape) {
    ShownPicture& shown = shown_[size_t(channel)];
    int width = codec.shownWidth(), height = codec.shownHeight();
    if (width <= 0 || height <= 0) return false;
    // A native shape gives BGR24 at the decoder's size. A pane shape gives 4 bytes per pixel,
    // capped at the pane. For a 1280x720 picture, a 640x480 pane gives 640x480 and a 1920x1080
    // pane gives 1280x720.
    const int bytesPerPixel = shape.native() ? 3 : 4;
    if (!shape.native()) {
        width = std::min(width, shape.width);
        height = std::min(height, shape.height);
    }
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    // When the spare buffer already has this size, resize leaves its old bytes in place and
    // RenderPicture overwrites them.
    shown.bgr.resize(rowBytes * size_t(height));
    shown.width = width;
    shown.height = height;
    shown.bytesPerPixel = bytesPerPixel;
    return codec.RenderPicture(shown.bgr.data(), width, height, rowBytes, bytesPerPixel);
}

}  // namespace dl
