#pragma once
// The thumbnail grid of a drive: sixteen consecutive frames of one channel shown in
// reading order, the middle pane (8) carrying the channel's current frame. While a drive has
// a grid, its GotoTime, StepNext and StepPrev work on the grid instead of all channels:
// a step forward hands every pane its successor's picture and decodes one new frame into
// the last pane; a step back is the mirror. The channel's position follows pane 8, so the
// play clock and the other operations see the frame shown in the middle.
//
//   ThumbnailGrid grid(drive, 0, thumbnailPanes, decoders);
//   drive.setThumbnailGrid(&grid);   // layout 3 shown
//   drive.StepNext();                // moves the grid
//   drive.setThumbnailGrid(nullptr); // layout 3 left

#include <array>
#include <cstdint>

#include "playback/FrameDecoders.h"
#include "playback/PlaybackLinks.h"

namespace dl {

class CDriveRecInfo;
class CDriveRecChannel;

class ThumbnailGrid {
  public:
    static constexpr int kPanes = 16;
    static constexpr int kMiddle = 8;

    struct FramePos {
        int file = -1;
        int frame = -1;
        bool valid() const { return file >= 0; }
        bool operator==(const FramePos&) const = default;
    };

    ThumbnailGrid(CDriveRecInfo& drive, int channel, ThumbnailSink& panes, FrameDecoders& decoders);

    int channel() const { return channel_; }
    // The frame shown in a pane (invalid: a blank pane).
    FramePos paneFrame(int pane) const { return panes_.at(size_t(pane)); }

    // Places the channel at the time (the landing rule of GotoTime) and fills all panes.
    bool gotoMillis(int64_t targetMs);
    // One frame forward or back; 0 when the middle frame is the channel's last (first).
    int stepNext();
    int stepPrev();

  private:
    CDriveRecChannel& track() const;
    FramePos current() const;
    FramePos after(FramePos pos) const;
    FramePos before(FramePos pos) const;
    void fillAround(FramePos middle);
    // Decodes the frame into a pane (from its key frame when the decoder is elsewhere).
    void show(int pane, FramePos pos);
    bool decode(FramePos pos);
    void land();

    CDriveRecInfo& drive_;
    int channel_;
    ThumbnailSink& sink_;
    FrameDecoders& decoders_;
    std::array<FramePos, kPanes> panes_{};
    FramePos lastDecoded_;
};

}  // namespace dl
