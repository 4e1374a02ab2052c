#pragma once
// The main panel as the viewer session sees it: the video panes take decoded frames, and
// the digits, car signals, play-time panel, graph cursor, image information and log
// information pane follow the displayed position.

#include <functional>
#include <string>

#include "drawing/PaneOverlay.h"

#include "platform/SystemTime.h"
#include "playback/PlaybackLinks.h"

namespace dl {

class CMainBackPanel;
class LanguageTable;

// The frame data a pane keeps beside its picture.
PaneFrameData paneFrameDataOf(const PaneFrame& frame);

// The panes: pictures reach them on the window's thread (the session presents them there).
class PanelFrameSink : public FrameSink, public ThumbnailSink {
  public:
    explicit PanelFrameSink(CMainBackPanel& panel) : panel_(panel) {}
    void showFrame(const PaneFrame& frame) override;
    void showBlank(int channel) override;
    PictureShape pictureShape(int channel) const override;
    void repaintAll() override;
    void showThumbnail(int pane, const PaneFrame& frame) override;
    void blankThumbnail(int pane) override;
    void shiftThumbnails(int direction) override;

  private:
    CMainBackPanel& panel_;
};

class PanelPositionListener : public PositionListener {
  public:
    PanelPositionListener(CMainBackPanel& panel, const LanguageTable& texts,
                          const DisplayFormat& format)
        : panel_(panel), texts_(texts), format_(format) {}
    void positionChanged(const FRAMEINFOVIDEO& data, double accelX, double accelY,
                         double accelZ) override;
    void graphCursorMoved(int64_t timeMs) override;
    void mapFollow() override {
        if (onMapFollow) onMapFollow();
    }
    void playStopped() override {
        if (onMapFollow) onMapFollow();
    }
    void positionDetails(const PositionDetails& details) override { details_ = details; }
    // Shows no position: empty digits, no signals, an empty information pane.
    void clear();

    std::function<void()> onMapFollow;

  private:
    CMainBackPanel& panel_;
    const LanguageTable& texts_;
    const DisplayFormat& format_;
    PositionDetails details_;
};

}  // namespace dl
