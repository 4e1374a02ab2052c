#pragma once
// The viewer session: one object owns what is loaded and playing, for the window, the
// command line and the tests alike. It holds the loaded drives, logs, memos and camera
// previews with the one current entry, runs the load flows, drives the play clock, has the
// frames decoded off its thread with the viewer's picture settings, feeds the sound in step
// with the clock, and keeps the graph samples and the seek bar. It reaches the screen only
// through interfaces: FrameSink (the panes), PositionListener (digits, graph cursor, map),
// SessionView (lists, graph, seek bar), LoadingUi (loading dialogs) and Prompts (messages).
//
//   ViewerSession session(app, prompts, time, [] { return makeSystemAudioSink(); });
//   session.setFrameSink(&panes);  session.setPositionListener(&displays);
//   session.load(CatalogueList::Event, catalogue.lists(), {0});   // the first drive is current
//   session.Play();  ...  session.tick();                // from a timer
//
// Threads: every call comes from one thread, the session's (the window's thread in the
// viewer). The decode workers hand pictures back through FramePipeline's mailboxes and
// SessionView::picturesReady(); the sound feeder reads the clock anchor under anchorMutex_.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/AppContext.h"
#include "app/Prompts.h"
#include "catalogue/CatalogueView.h"
#include "codec/AudioSink.h"
#include "codec/CG711FilePlay.h"
#include "formats/LogClock.h"
#include "playback/CMgrPlayControl.h"
#include "playback/CorrectedDisplays.h"
#include "playback/FramePipeline.h"
#include "playback/GraphSamples.h"
#include "playback/LoadFlows.h"
#include "playback/LogPreview.h"
#include "playback/SessionView.h"
#include "playback/SoundFeeder.h"
#include "playback/ThumbnailGrid.h"

namespace dl {

class ViewerSession : public LoadedContent,
                      private PlayCatalogue,
                      private SoundControl,
                      private PlayPaceSource {
  public:
    using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>()>;

    ViewerSession(AppContext& app, Prompts& prompts, const TimeSource& time,
                  AudioSinkFactory sinks);
    ~ViewerSession() override;
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    void setFrameSink(FrameSink* sink);
    void setPositionListener(PositionListener* listener);
    // The window's side of the session; none while the window closes. Once this returns, no
    // decode worker calls the previous view any more.
    void setView(SessionView* view);
    // The loading dialogs and the file list's progress (the window's); none: loading runs
    // without a view.
    void setLoadingUi(LoadingUi* ui);

    // ---- loading ---------------------------------------------------------------------
    // Runs the load flow of a list on its ticked rows and returns the flow's result; on
    // success the first drive, log record or memo is shown.
    LoadResult load(CatalogueList list, const CatalogueLists& lists, const std::vector<int>& rows);
    bool loading() const { return loading_; }
    // 0 nothing, 1 event, 2 normal, 3 memo, 4 log.
    LoadedKind loadedKind() const override { return drives_.loadedKind(); }
    LoadedDrives& drives() { return drives_; }
    LoadFlows& flows() { return flows_; }
    const LoadFlows& flows() const { return flows_; }
    // A line of the loaded-entry list was chosen: that drive becomes current, a log shows
    // its first record, a memo its still.
    void chooseEntry(int row);

    // LoadedContent (the catalogue's view of what is loaded)
    int driveCount() const override { return drives_.driveCount(); }
    int currentDriveIndex() const override { return drives_.currentDriveIndex(); }
    // Makes a loaded drive current and shows it at its beginning (-1: none).
    void selectDrive(int index) override;
    // Forgets everything loaded. While a load runs it is cancelled, and everything goes
    // once it has ended.
    void destroyAll() override;

    // ---- playing ---------------------------------------------------------------------
    CMgrPlayControl& clock() { return clock_; }
    const CMgrPlayControl& clock() const { return clock_; }
    void Play();
    void Back() { clock_.Back(); }
    void FastForward() { clock_.FastForward(); }
    void FastBackward() { clock_.FastBackward(); }
    void Pause();
    void Stop();
    // With memos loaded, Next and Previous move through the memo list.
    void Next();
    void Previous();
    // The timers' ticks.
    void tick();
    void logTick();
    // The play time as the seek bar and the play-time panel show it: the clock while
    // playing, else the displayed position.
    int64_t playTimeMs() const;
    // Jumps to a time of the current drive (the seek bar); playing goes on from there.
    void seekTo(int64_t timeMs);
    // Moves the position to a graph sample (a click on the graph).
    void gotoSample(int index);
    // The layout of the video area (1..4; the clock does not play in the thumbnail grid).
    void setLayout(int layout) { clock_.setLayout(layout); }

    // ---- logs ------------------------------------------------------------------------
    int logRecordCount() const override;
    int currentLogRecord() const override { return currentRecord_; }
    // The record at a position counted across the loaded logs; null outside.
    const LogRecord* logRecord(int index, int* fileIndex = nullptr) const;
    // Makes a log record the position (a search result, a map click).
    void selectLogRecord(int fileIndex, int recordIndex);

    // ---- memos -----------------------------------------------------------------------
    void showMemo(int index);
    void stepMemo(int step);
    int currentMemo() const { return currentMemo_; }
    bool memoSoundPlaying() const;

    // ---- pictures --------------------------------------------------------------------
    // The viewer's Deblock and DeInterlace; the shown frames are decoded again with them.
    void setPictureOptions(const PictureOptions& options);
    // The panes changed size (FrameSink::pictureShape): the shown frames are decoded again.
    void paneSizesChanged();
    FramePipeline& pictures() { return pipeline_; }
    // Hands the decoded pictures to the panes (after SessionView::picturesReady()).
    void presentPictures() { pipeline_.presentPictures(); }
    // Waits for every requested picture and hands them over (tests, the command line).
    void settlePictures();
    // The thumbnail grid of a channel of the current drive opened in sink, or closed.
    void thumbnailsOpened(int channel, ThumbnailSink& sink);
    void thumbnailsClosed();
    bool thumbnailsShown() const { return grid_ != nullptr; }

    // ---- sound, graph, seek bar ------------------------------------------------------
    void setVolume(double level);
    // The recording time of the sound being played now; none while silent.
    std::optional<int64_t> soundRecordingMs() const { return sound_.playingRecordingMs(); }
    const std::vector<GSample>& graphSamples() const { return graphSamples_; }
    GSensorSource graphSource() const { return graphSource_; }
    int graphKeyChannel() const;
    DriveTimeline timeline() const;

    // ---- parked stretches ------------------------------------------------------------
    // Speed and G-sensor motion along the current drive, from the card's logs covering it.
    const DriveMotion& motion() const { return motion_; }
    // The settings SkipParked or SkipParkedSpeed changed: play follows them at once.
    void parkedSkipChanged();

    // ---- times shown -----------------------------------------------------------------
    // The one correction every recorder time shown or exported passes through: the
    // recorder clock's error measured on the log that covers the current entry, taken off
    // while the viewer setting ShowGpsTime is on (see TimeCorrection).
    const TimeCorrection& timeCorrection() const { return correction_; }
    // The recorder's zone measured on the log that covers the current entry (read from the
    // card once); unknown when no log covers it or it has no GPS time.
    RecorderZone recorderZone();
    // The recorder clock's offset from UTC (recorder time − UTC) measured on the log that
    // covers the current entry, whatever the time setting; none without such a log or fix.
    std::optional<int64_t> coveringGpsOffsetMs();
    // The setting was changed: the times shown follow it at once.
    void timeSettingChanged();

  private:
    class FlowPrompts;
    // PlayCatalogue
    CDriveRecInfo* currentDrive() override { return drives_.currentDrive(); }
    CDriveRecInfo* drive(int index) override { return drives_.drive(index); }
    void selectLogRecord(int index) override;
    // SoundControl
    void startSound() override;
    void stopSound() override;
    // PlayPaceSource (read by the decode workers)
    PlayPace playPace() const override { return playPaceOf(clock_.stepState()); }

    void unloading();
    void contentLoaded(LoadedKind kind);
    // Clears what a removal during the load left pending; true when there was one.
    bool finishPendingRemoval();
    void clearLoaded();
    void keyFileChanged(int channel);
    void fillDriveGraph();
    void setGraph(std::vector<GSample> samples, GSensorSource source);
    void showLogRecord(int index);
    void playMemoSound();
    void showPreviews(int64_t timeMs);
    void showEntryDetails();
    void dropThumbnails();
    void correctTimesFor(const std::string& logPath);
    std::string logCovering(int64_t beginMs, int64_t endMs) const;
    LogClock logClockOf(const std::string& path);
    void updateAnchor();
    void decodeShownAgain();
    int64_t clockNowMs() const;
    void notifyPlayTime();
    void readDriveMotion();
    const std::vector<LogRecord>& cardLogRecords(const std::string& path);

    AppContext& app_;
    const TimeSource& time_;
    AudioSinkFactory sinks_;
    std::unique_ptr<FlowPrompts> flowPrompts_;
    ChannelReadBuffers readBuffers_;  // shared by the drives' channels: before the drives
    LoadedDrives drives_;
    LoadFlows flows_;
    SessionView* view_ = nullptr;  // session's thread
    // The view the decode workers wake when a picture is ready: written on the session's
    // thread, read on the workers' threads, both under pictureViewLock_.
    std::mutex pictureViewLock_;
    SessionView* pictureView_ = nullptr;
    PositionListener* listener_ = nullptr;

    // What is shown passes through displays_, which applies correction_.
    TimeCorrection correction_;
    std::string correctionLog_;  // the log covering what is shown; empty when none
    CorrectedDisplays displays_{correction_};
    std::vector<std::string> cardLogPaths_;                     // the card's logs at the last load
    std::map<std::string, LogClock> logClocks_;                 // measured logs by path
    std::map<std::string, std::vector<LogRecord>> logRecords_;  // the card's logs read, by path
    DriveMotion motion_;                                        // of the current drive

    FramePipeline pipeline_;
    FrameDecoders gridDecoders_;
    std::unique_ptr<ThumbnailGrid> grid_;
    std::array<LogPreview, 3> previews_;
    SoundFeeder sound_;
    std::unique_ptr<CG711FilePlay> memoSound_;
    std::vector<GSample> graphSamples_;
    GSensorSource graphSource_ = GSensorSource::None;
    int currentRecord_ = -1;
    int currentMemo_ = -1;
    bool loading_ = false;
    bool removalPending_ = false;
    double volume_ = 1.0;

    mutable std::mutex anchorMutex_;  // the clock at the last tick, for the sound feeder
    int64_t anchorClockMs_ = 0;
    int64_t anchorTimeMs_ = 0;

    // Last: it stops its timers and sound (which call back into the session) first.
    CMgrPlayControl clock_;
};

}  // namespace dl
