#pragma once
// The window's binding of the viewer session: the session's pictures go to the panes,
// its positions to the digits, graph cursor and log panes, its lists, graph, seek bar and
// play time to their widgets; the clock ticks on Qt timers on the window's thread, and the
// decoded pictures are presented there when a decode worker wakes it. The window's
// commands reach the session through PlaybackPort.

#include <QObject>
#include <atomic>
#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "gui/PanelDisplays.h"
#include "gui/PlaybackPort.h"
#include "gui/QtTickTimer.h"
#include "playback/LogSearch.h"
#include "playback/ViewerSession.h"

namespace dl {

class CMainBackPanel;

class PlaybackSession : public PlaybackPort, private SessionView {
  public:
    static constexpr int kVolumeSteps = 10;

    PlaybackSession(CMainBackPanel& panel, AppContext& context, Prompts& prompts,
                    LoadingUi& loadingUi);
    ~PlaybackSession() override;

    ViewerSession& core() { return *session_; }
    LoadedDrives& drives() { return session_->drives(); }
    LoadFlows& flows() { return session_->flows(); }
    const TimeCorrection& timeCorrection() const { return session_->timeCorrection(); }
    CMgrPlayControl& clock() { return session_->clock(); }
    PanelPositionListener& positions() { return positions_; }
    int driveCount() const { return session_->driveCount(); }
    int logRecordCount() const { return session_->logRecordCount(); }
    // Runs the load flow of a list on its ticked rows; the flow's result.
    LoadResult load(CatalogueList list, const CatalogueLists& lists, const std::vector<int>& rows);
    // A line of the loaded-entry list was chosen: a drive becomes current through the
    // catalogue's choice (selectDrive), a log shows its first record, a memo its still.
    void loadedEntryChosen(int row, const std::function<void(int)>& selectDrive);
    // The thumbnail grid of a channel of the current drive opened or closed.
    void thumbnailsOpened(int channel);
    void thumbnailsClosed();
    void gotoSample(int index) { session_->gotoSample(index); }
    void selectLogRecord(int fileIndex, int recordIndex) {
        session_->selectLogRecord(fileIndex, recordIndex);
    }
    // The records the log search runs over, one vector per loaded log.
    std::vector<std::vector<LogSearchRecord>> searchRecords() const;
    void setLayout(int layout) { session_->setLayout(layout); }
    // The viewer settings changed: the pictures follow the Deblock and DeInterlace choice.
    void settingsChanged();
    // Skip parked stretches was switched, or its speed changed.
    void parkedSkipChanged();
    int volume() const { return volume_; }
    bool muted() const { return muted_; }
    // Called when a drive became current and is shown (the map redraws its route).
    std::function<void()> onDriveShown;
    // Everything was unloaded (another card was opened, the card went away).
    std::function<void()> onContentCleared;
    // The current drive may be another one now (loaded, chosen, played on to, unloaded).
    std::function<void()> onCurrentDriveChanged;

    // PlaybackPort
    bool available() const override;
    PlayState playState() const override { return session_->clock().playState(); }
    void Play() override { session_->Play(); }
    void Back() override { session_->Back(); }
    void FastForward() override { session_->FastForward(); }
    void FastBackward() override { session_->FastBackward(); }
    void Pause() override { session_->Pause(); }
    void Stop() override { session_->Stop(); }
    void Next() override { session_->Next(); }
    void Previous() override { session_->Previous(); }
    void VolumeDown() override;
    void VolumeUp() override;
    void Mute() override;

  private:
    // SessionView
    void loadedEntriesChanged(const std::vector<std::string>& lines) override;
    void currentEntryChanged(int row) override;
    void contentChanged(LoadedKind kind) override;
    void graphChanged() override;
    void timelineChanged() override;
    void playTimeMoved(int64_t timeMs) override;
    void playButtonsEnabled(bool enabled) override;
    void picturesReady() override;

    void enableButtons(const std::vector<const char*>& names, bool enabled);
    void currentDriveMayHaveChanged();
    void applyVolume();

    CMainBackPanel& panel_;
    AppContext& context_;
    SteadyTimeSource time_;
    PanelFrameSink panes_;
    PanelPositionListener positions_;
    QObject wakeContext_;                     // queued presentations die with it
    std::atomic<bool> presentQueued_{false};  // set by a decode worker, cleared here
    QtTickTimer videoTimer_;
    QtTickTimer logTimer_;
    int volume_ = kVolumeSteps;
    bool muted_ = false;
    PlayState stateBeforeSeek_ = CMgrPlayControl::kStopped;  // while the seek bar is dragged
    // Last: it stops and joins its workers before the views it calls go.
    std::unique_ptr<ViewerSession> session_;
};

}  // namespace dl
