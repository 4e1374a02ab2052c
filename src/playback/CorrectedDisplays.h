#pragma once
// The screen as the viewer session feeds it while times may be GPS-corrected: every recorder
// time handed to the panes, the thumbnails, the digits and the information pane passes
// through the session's one TimeCorrection on its way. Play milliseconds that place things
// (graph cursor, play-time bar, seek bar) stay on the recording's own clock.

#include "formats/LogClock.h"
#include "playback/PlaybackLinks.h"

namespace dl {

class CorrectedDisplays : public FrameSink, public ThumbnailSink, public PositionListener {
  public:
    explicit CorrectedDisplays(const TimeCorrection& correction) : correction_(correction) {}

    void setFrameSink(FrameSink* sink) { frames_ = sink; }
    void setThumbnailSink(ThumbnailSink* sink) { thumbnails_ = sink; }
    void setListener(PositionListener* listener) { listener_ = listener; }
    PositionListener* listener() const { return listener_; }

    // FrameSink
    void showFrame(const PaneFrame& frame) override;
    void showBlank(int channel) override;
    PictureShape pictureShape(int channel) const override {
        return frames_ ? frames_->pictureShape(channel) : PictureShape{};
    }
    void repaintAll() override;
    // ThumbnailSink
    void showThumbnail(int pane, const PaneFrame& frame) override;
    void blankThumbnail(int pane) override;
    void shiftThumbnails(int direction) override;
    // PositionListener
    void positionChanged(const FRAMEINFOVIDEO& data, double accelX, double accelY,
                         double accelZ) override;
    void graphCursorMoved(int64_t timeMs) override;
    void playTimeBarMoved(int64_t oldMs, int64_t newMs) override;
    void mapFollow() override;
    void playStopped() override;
    void keyChannelFileChanged(int channel) override;
    // The details are shown at once: the last position is handed on again with them.
    void positionDetails(const PositionDetails& details) override;
    // Forgets the last position (nothing is shown any more).
    void clearPosition() { positionSeen_ = false; }

  private:
    PaneFrame corrected(const PaneFrame& frame) const;
    void forwardPosition();

    const TimeCorrection& correction_;
    FrameSink* frames_ = nullptr;
    ThumbnailSink* thumbnails_ = nullptr;
    PositionListener* listener_ = nullptr;
    // The last position, shown again when what stands beside it changes.
    bool positionSeen_ = false;
    FRAMEINFOVIDEO position_;
    double accel_[3] = {0, 0, 0};
};

}  // namespace dl
