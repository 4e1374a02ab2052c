#pragma once
// What is loaded and playing in the window: the loaded drives, the play clock ticking on
// Qt timers, the decoders, the wave output, and the links that put frames into the panes
// and the position into the digits, graph, play-time panel and log panes. The window's
// commands reach the play clock through PlaybackPort; the catalogue reaches the drives
// through LoadedContent.

#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "app/gui/PanelDisplays.h"
#include "app/gui/PlaybackPort.h"
#include "app/gui/QtTickTimer.h"
#include "catalogue/CatalogueUi.h"
#include "codec/CAudioWaveOut.h"
#include "control/GSensorData.h"
#include "playback/CMgrPlayControl.h"
#include "playback/FrameDecoders.h"
#include "playback/LoadedDrives.h"

namespace dl {

class CMainBackPanel;

// The graph's samples of a drive: every channel's frames within the span of the key
// channel's current file (empty when that channel has no current file).
std::vector<GSample> driveGraphSamples(const CDriveRecInfo& drive);

class PlaybackSession : public PlaybackPort, public LoadedContent {
  public:
    static constexpr int kVolumeSteps = 10;

    PlaybackSession(CMainBackPanel& panel, AppContext& context);
    ~PlaybackSession() override;

    LoadedDrives& drives() { return drives_; }
    CMgrPlayControl& clock() { return clock_; }
    PanelPositionListener& positions() { return positions_; }
    // Links the freshly loaded drives to the clock, panes and decoders.
    void attachLoaded(int loadedKind);
    // Fills the sixteen thumbnail panes with consecutive frames of a channel of the current
    // drive, the current frame in the middle pane (8).
    void fillThumbnails(int channel);
    void thumbnailsClosed() { panes_.restoreChannels(); }
    // Moves the position to a graph sample (a click on the graph).
    void gotoSample(int index);
    // The layout of the video area (the clock does not play in the thumbnail grid).
    void setLayout(int layout) { clock_.setLayout(layout); }
    int volume() const { return volume_; }
    bool muted() const { return muted_; }

    // PlaybackPort
    bool available() const override;
    int playState() const override { return clock_.playState(); }
    void Play() override { clock_.Play(); }
    void Back() override { clock_.Back(); }
    void FastForward() override { clock_.FastForward(); }
    void FastBackward() override { clock_.FastBackward(); }
    void Pause() override { clock_.Pause(); }
    void Stop() override { clock_.Stop(); }
    void Next() override { clock_.Next(); }
    void Previous() override { clock_.Previous(); }
    void VolumeDown() override;
    void VolumeUp() override;
    void Mute() override;

    // LoadedContent
    int driveCount() const override;
    void closeDriveFiles(int index) override;
    void showDrive(int index) override;
    void showNoDrive() override;
    void destroyAll() override;

  private:
    void fillGraph();

    CMainBackPanel& panel_;
    AppContext& context_;
    LoadedDrives drives_;
    SteadyTimeSource time_;
    FrameDecoders decoders_;
    PanelFrameSink panes_;
    PanelPositionListener positions_;
    QtTickTimer videoTimer_;
    QtTickTimer logTimer_;
    std::unique_ptr<CAudioWaveOut> waveOut_;
    // Last, so that it stops (timers, audio, listener) before any of them goes away.
    CMgrPlayControl clock_;
    int volume_ = kVolumeSteps;
    bool muted_ = false;
};

}  // namespace dl
