/*
 * Keeps a window of kPanes consecutive frames of one channel, centred on the channel's current
 * frame, and draws them through the sink. A position is a (file, frame) pair: after() and before()
 * cross file boundaries and skip empty files, and an invalid position (file -1) is a blank pane.
 * gotoMillis places the channel through the drive and redraws every pane. stepNext and stepPrev
 * move the channel by one frame, shift the existing thumbnails through the sink, and decode only
 * the pane that comes into view. decode() rewinds to a key frame for MPEG-4 unless lastDecoded_
 * shows the shared decoder already holds the previous frame.
 */
#include "playback/ThumbnailGrid.h"

#include "platform/Trace.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

ThumbnailGrid::ThumbnailGrid(CDriveRecInfo& drive, int channel, ThumbnailSink& panes,
                             FrameDecoders& decoders)
    : drive_(drive), channel_(channel), sink_(panes), decoders_(decoders) {}

CDriveRecChannel& ThumbnailGrid::track() const {
    return drive_.channel(channel_);
}

ThumbnailGrid::FramePos ThumbnailGrid::current() const {
    const CDriveRecChannel& channel = track();
    // With no current frame the middle is invalid, and since before()/after() of an invalid
    // position are invalid, every pane ends up blank.
    if (!channel.hasCurrentFrame()) return {};
    return {channel.currentFile(), channel.currentFrameIndex()};
}

ThumbnailGrid::FramePos ThumbnailGrid::after(FramePos pos) const {
    if (!pos.valid()) return {};
    const CDriveRecChannel& channel = track();
    // Example: at frame 29 of a 30-frame file, the next position is frame 0 of the next file that
    // has any frames.
    if (pos.frame + 1 < channel.file(pos.file).frameCount()) return {pos.file, pos.frame + 1};
    for (int f = pos.file + 1; f < channel.fileCount(); ++f)
        if (channel.file(f).frameCount() > 0) return {f, 0};
    return {};
}

ThumbnailGrid::FramePos ThumbnailGrid::before(FramePos pos) const {
    if (!pos.valid()) return {};
    // Moving back within a file only needs the frame index to be above 0.
    if (pos.frame > 0) return {pos.file, pos.frame - 1};
    const CDriveRecChannel& channel = track();
    // Walks back to the last frame of the nearest earlier file that has frames.
    for (int f = pos.file - 1; f >= 0; --f)
        if (channel.file(f).frameCount() > 0) return {f, channel.file(f).frameCount() - 1};
    return {};
}

bool ThumbnailGrid::gotoMillis(int64_t targetMs) {
    // If the channel cannot be placed, every pane is blanked and forgotten, so a later step finds
    // an invalid middle and refuses.
    if (!drive_.placeChannel(channel_, targetMs)) {
        for (int pane = 0; pane < kPanes; ++pane)
            show(pane, {});
        panes_.fill({});
        return false;
    }
    fillAround(current());
    land();
    return true;
}

void ThumbnailGrid::fillAround(FramePos middle) {
    panes_[kMiddle] = middle;
    // Panes are built outward from the middle. Once one end of the channel is reached the chain
    // stays invalid, so the panes past the first or last frame are blank.
    for (int pane = kMiddle - 1; pane >= 0; --pane)
        panes_[size_t(pane)] = before(panes_[size_t(pane + 1)]);
    for (int pane = kMiddle + 1; pane < kPanes; ++pane)
        panes_[size_t(pane)] = after(panes_[size_t(pane - 1)]);
    // Decoding in pane order means that, for consecutive frames, each pane after the first finds
    // lastDecoded_ equal to its predecessor and needs no rewind.
    for (int pane = 0; pane < kPanes; ++pane)
        show(pane, panes_[size_t(pane)]);
}

int ThumbnailGrid::stepNext() {
    // A step is refused, returning 0, when no frame follows the middle or the channel itself
    // cannot advance.
    if (!after(panes_[kMiddle]).valid() || !track().Next()) {
        DL_TRACE("Last Frame");
        return 0;
    }
    // panes_ is shifted the same way the sink shifts its pictures, so only the last pane needs
    // decoding.
    for (int pane = 0; pane + 1 < kPanes; ++pane)
        panes_[size_t(pane)] = panes_[size_t(pane + 1)];
    // Past the channel's last frame this is invalid and the pane is blanked.
    panes_[kPanes - 1] = after(panes_[kPanes - 2]);
    sink_.shiftThumbnails(+1);
    show(kPanes - 1, panes_[kPanes - 1]);
    land();
    return 1;
}

int ThumbnailGrid::stepPrev() {
    if (!before(panes_[kMiddle]).valid() || !track().Prev()) {
        DL_TRACE("First Frame");
        return 0;
    }
    // The mirror of stepNext: contents move right and only pane 0 is decoded.
    for (int pane = kPanes - 1; pane > 0; --pane)
        panes_[size_t(pane)] = panes_[size_t(pane - 1)];
    // Pane 0 usually lies far from the last frame decoded, so an MPEG-4 frame here is decoded
    // again from its key frame.
    panes_[0] = before(panes_[1]);
    sink_.shiftThumbnails(-1);
    show(0, panes_[0]);
    land();
    return 1;
}

void ThumbnailGrid::land() {
    drive_.showPositionOf(channel_);
}

void ThumbnailGrid::show(int pane, FramePos pos) {
    // A blank position or a failed decode both show a blank pane.
    if (!pos.valid() || !decode(pos)) return sink_.blankThumbnail(pane);
    // The pane's frame data comes from the track, and its picture comes from what the channel's
    // decoder now shows.
    PaneFrame frame = paneFrameOf(track(), pos.file, pos.frame, drive_.driveIndex());
    attachPicture(frame, decoders_.shown(channel_));
    sink_.showThumbnail(pane, frame);
}

bool ThumbnailGrid::decode(FramePos pos) {
    CDriveRecChannel& channel = track();
    const CInfoVdxFile& file = channel.file(pos.file);
    const CodecKind codec = file.codecKind();
    int from = pos.frame;
    // A predicted frame needs the frames from its key frame, unless the decoder has just
    // decoded the frame before it.
    if (codec == CodecKind::Mpeg4 && lastDecoded_ != before(pos) &&
        file.frames()[size_t(from)].frameType == 3)
        while (from > 0 && file.frames()[size_t(from)].frameType != 2)
            --from;
    // Cleared before feeding, so a failed read or decode forces the next call to rewind.
    lastDecoded_ = {};
    for (int i = from; i < pos.frame; ++i) {
        const FrameBytes bytes = channel.ReadFrameAt(pos.file, i);
        // Frames that cannot be read are skipped while feeding; only the target frame must read.
        if (bytes.data) decoders_.feed(channel_, bytes.data, bytes.size);
    }
    const FrameBytes bytes = channel.ReadFrameAt(pos.file, pos.frame);
    if (!bytes.data) {
        DL_TRACE("Fail to Read Enc Data");
        return false;
    }
    if (!decoders_.decode(channel_, codec, bytes.data, bytes.size)) {
        DL_TRACE("Fail to decoding");
        return false;
    }
    // Recorded only on success, so that a decode of the following frame can skip the rewind.
    lastDecoded_ = pos;
    return true;
}

}  // namespace dl
