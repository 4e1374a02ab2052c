#pragma once
// What is loaded and playing in the window: the load flows with the loaded drives, logs
// and memos, the play clock ticking on Qt timers, the decoders, the wave output, and the
// links that put frames into the panes and the position into the digits, graph, play-time
// panel and log panes. The window's commands reach the play clock through PlaybackPort;
// the catalogue reaches the loaded content through LoadedContent.

#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "app/gui/LogPreview.h"
#include "app/gui/PanelDisplays.h"
#include "app/gui/PlaybackPort.h"
#include "app/gui/QtTickTimer.h"
#include "catalogue/CatalogueUi.h"
#include "catalogue/LoadFlows.h"
#include "codec/CAudioWaveOut.h"
#include "codec/CG711FilePlay.h"
#include "control/GSensorData.h"
#include "control/LogSearch.h"
#include "playback/CMgrPlayControl.h"
#include "playback/FrameDecoders.h"
#include "playback/LoadedDrives.h"
#include "playback/ThumbnailGrid.h"

namespace dl {

class CMainBackPanel;

// The graph's samples of a drive: every channel's frames within the span of the key
// channel's current file (empty when that channel has no current file).
std::vector<GSample> driveGraphSamples(const CDriveRecInfo& drive);
// One sample per record of the loaded logs, in load order.
std::vector<GSample> logGraphSamples(const std::vector<std::unique_ptr<CInfoLogFile>>& logs);
// A log record as the position the play clock shows (no per-frame acceleration).
FRAMEINFOVIDEO positionOfLogRecord(const LogRecord& record);

// The play clock's view of what is loaded: the drives, and the records of the loaded logs
// counted across the files in load order.
class LoadedCatalogue : public PlayCatalogue {
  public:
    LoadedCatalogue(LoadedDrives& drives, const LoadFlows& flows)
        : drives_(drives), flows_(flows) {}

    CDriveRecInfo* currentDrive() override { return drives_.currentDrive(); }
    int currentDriveIndex() const override { return drives_.currentDriveIndex(); }
    CDriveRecInfo* drive(int index) override { return drives_.drive(index); }
    // The play clock changes the current drive (a map click on another entry).
    void selectDrive(int index) override {
        if (onDriveSelected)
            onDriveSelected(index);
        else
            drives_.selectDrive(index);
    }
    int loadedKind() const override { return drives_.loadedKind(); }
    int logRecordCount() const override;
    int currentLogRecord() const override { return currentRecord_; }
    void selectLogRecord(int index) override;

    // The record at a position counted across the files; null outside.
    const LogRecord* logRecord(int index, int* fileIndex = nullptr) const;
    int indexOfRecord(int fileIndex, int recordIndex) const;
    void forgetRecord() { currentRecord_ = -1; }
    std::function<void(int)> onRecordSelected;
    std::function<void(int)> onDriveSelected;

  private:
    LoadedDrives& drives_;
    const LoadFlows& flows_;
    int currentRecord_ = -1;
};

class PlaybackSession : public PlaybackPort, public LoadedContent {
  public:
    static constexpr int kVolumeSteps = 10;

    PlaybackSession(CMainBackPanel& panel, AppContext& context, LoadingUi& loadingUi);
    ~PlaybackSession() override;

    LoadedDrives& drives() { return drives_; }
    LoadFlows& flows() { return flows_; }
    CMgrPlayControl& clock() { return clock_; }
    LoadedCatalogue& loaded() { return loaded_; }
    PanelPositionListener& positions() { return positions_; }
    // Runs the load flow of a list on its ticked rows; the flow's result.
    int load(int listKind, const CatalogueLists& lists, const std::vector<int>& rows);
    // The flows' hooks: content is about to go, or was loaded.
    void unloading();
    void contentLoaded(int kind);
    // The thumbnail grid of a channel of the current drive opened: the sixteen panes show
    // consecutive frames, the current one in the middle (8), and the steps move the grid.
    void thumbnailsOpened(int channel);
    // Back to the channels' panes, at the frame the grid had reached.
    void thumbnailsClosed();
    // Moves the position to a graph sample (a click on the graph).
    void gotoSample(int index);
    // A line of the loaded-entry list was chosen: that drive becomes current through
    // the catalogue's choice (selectDrive), a log shows its first record, a memo its
    // still and sound.
    void loadedEntryChosen(int row, const std::function<void(int)>& selectDrive);
    // Shows a loaded memo's still in the first pane and plays its sound.
    void showMemo(int index);
    // Selects and shows the memo step rows away from the selected one (kept within the list).
    void stepMemo(int step);
    // The strip's play buttons that have no meaning for memos are disabled while they show.
    void enablePlayButtons(bool enabled);
    // Makes a log record the position (a search result).
    void selectLogRecord(int fileIndex, int recordIndex);
    // The records the log search runs over, one vector per loaded log.
    std::vector<std::vector<LogSearchRecord>> searchRecords() const;
    // The layout of the video area (the clock does not play in the thumbnail grid).
    void setLayout(int layout) { clock_.setLayout(layout); }
    int volume() const { return volume_; }
    bool muted() const { return muted_; }
    // Called when a drive became current and is shown (the map redraws its route).
    std::function<void()> onDriveShown;

    // PlaybackPort
    bool available() const override;
    int playState() const override { return clock_.playState(); }
    void Play() override { clock_.Play(); }
    void Back() override { clock_.Back(); }
    void FastForward() override { clock_.FastForward(); }
    void FastBackward() override { clock_.FastBackward(); }
    void Pause() override { clock_.Pause(); }
    void Stop() override { clock_.Stop(); }
    // With memos loaded, Next and Previous move through the memo list.
    void Next() override;
    void Previous() override;
    void VolumeDown() override;
    void VolumeUp() override;
    void Mute() override;

    // LoadedContent
    int driveCount() const override { return drives_.driveCount(); }
    void closeDriveFiles(int index) override;
    void showDrive(int index) override;
    void showNoDrive() override;
    void destroyAll() override;

  private:
    void fillGraph();
    // The wave output's level from the volume steps and the mute switch.
    void applyVolume();
    void showLogRecord(int index);
    void showPreview(int64_t timeMs);
    void clearViews();
    void dropThumbnails();

    CMainBackPanel& panel_;
    AppContext& context_;
    LoadedDrives drives_;
    LoadFlows flows_;
    LoadedCatalogue loaded_;
    SteadyTimeSource time_;
    FrameDecoders decoders_;
    PanelFrameSink panes_;
    PanelPositionListener positions_;
    QtTickTimer videoTimer_;
    QtTickTimer logTimer_;
    std::unique_ptr<CAudioWaveOut> waveOut_;
    std::unique_ptr<ThumbnailGrid> grid_;
    std::unique_ptr<CG711FilePlay> memoSound_;
    LogPreview preview_;
    // Last, so that it stops (timers, audio, listener) before any of them goes away.
    CMgrPlayControl clock_;
    int volume_ = kVolumeSteps;
    bool muted_ = false;
};

}  // namespace dl
