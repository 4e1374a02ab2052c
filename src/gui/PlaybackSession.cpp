/*
 * Binds a ViewerSession to the main panel's widgets. The constructor hands the session its picture
 * sink, position listener, loading UI and this object as its view, installs two Qt tick timers in
 * its clock, and connects the seek bar and pane signals to session calls. The SessionView
 * callbacks push lists, graph, timeline, play time and button states into widgets, while the port
 * commands forward to the session. Pictures ready on a decode thread are presented on the window's
 * thread, with at most one presentation queued at a time. Volume is kept here as steps with a
 * separate mute.
 */
#include "gui/PlaybackSession.h"

#include <QListWidget>
#include <QMetaObject>
#include <algorithm>

#include "app/TimeText.h"
#include "codec/qt/QtAudioSink.h"
#include "control/CGSensorControl.h"
#include "control/CNQButton.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogSearch.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSeekBar.h"
#include "gui/CMainBackPanel.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// The buttons that move through a recording; Play and Pause also start a memo's sound.
const std::vector<const char*> kMovingButtons{"BackFast", "BackPlay", "PlayFast"};
// The whole set is switched off while a thumbnail grid is open; kMovingButtons is the subset that
// playButtonsEnabled and the memo case switch.
const std::vector<const char*> kPlayButtons{"BackFast", "BackPlay", "Pause",
                                            "Play",     "PlayFast", "Stop"};

}  // namespace

// The timers are built before session_, but their callbacks read it only when fired, and they fire
// only after the clock set up below starts them.
PlaybackSession::PlaybackSession(CMainBackPanel& panel, AppContext& context, Prompts& prompts,
                                 LoadingUi& loadingUi)
    : panel_(panel),
      context_(context),
      panes_(panel),
      positions_(panel, context.texts, context.settings.display),
      videoTimer_([this] { session_->tick(); }),
      logTimer_([this] { session_->logTick(); }),
      session_(std::make_unique<ViewerSession>(context, prompts, time_,
                                               [] { return makeSystemAudioSink(); })) {
    session_->setLoadingUi(&loadingUi);
    session_->setFrameSink(&panes_);
    session_->setPositionListener(&positions_);
    // From here the session's view callbacks land in this object; the destructor detaches it again
    // before the session goes.
    session_->setView(this);
    CMgrPlayControl& clock = session_->clock();
    // Video ticks call tick() and log ticks call logTick(); the clock decides when each timer
    // runs.
    clock.setVideoTimer(&videoTimer_);
    clock.setLogTimer(&logTimer_);
    // The panes ask for the step state when they need it rather than being told of each change.
    panel_.panes()->setPlayStateSource([this] { return session_->clock().stepState(); });
    // The log search pulls a fresh copy of the records each time through searchRecords.
    panel_.logSearch()->setRecordSource([this] { return searchRecords(); });
    // Play rests while the seek bar is dragged and goes on from where it was let go.
    CWndSeekBar* seekBar = panel_.seekBar();
    // Each connection has wakeContext_ as its context object, so Qt cuts it when that object goes.
    QObject::connect(seekBar, &CWndSeekBar::seekStarted, &wakeContext_, [this] {
        // A stopped player is left as it is: only a running or paused state is saved and paused,
        // for example fast play, which seekFinished restarts.
        stateBeforeSeek_ = session_->clock().playState();
        if (stateBeforeSeek_ != CMgrPlayControl::kStopped) session_->Pause();
    });
    QObject::connect(seekBar, &CWndSeekBar::seekRequested, &wakeContext_,
                     [this](int64_t timeMs) { session_->seekTo(timeMs); });
    QObject::connect(seekBar, &CWndSeekBar::seekFinished, &wakeContext_, [this] {
        // The saved state is reset to kStopped, so a seekFinished without a matching seekStarted
        // restarts nothing.
        if (stateBeforeSeek_ != CMgrPlayControl::kStopped)
            session_->clock().playAt(stateBeforeSeek_);
        stateBeforeSeek_ = CMgrPlayControl::kStopped;
    });
    // Pictures are made at their panes' size: a pane that changed size gets them again.
    QObject::connect(
        panel_.panes(), &CWndPanePanel::paneSizesChanged, &wakeContext_,
        [this] { session_->paneSizesChanged(); }, Qt::QueuedConnection);
    // One channel enlarged: its pane sets the acceleration digits.
    QObject::connect(panel_.panes(), &CWndPanePanel::accelerationShown, &wakeContext_,
                     [this](float x, float y, float z) {
                         // The three readings are formatted the same way by accelerationText
                         // before they reach the digits.
                         panel_.digit("DigitX")->setValue(accelerationText(x));
                         panel_.digit("DigitY")->setValue(accelerationText(y));
                         panel_.digit("DigitZ")->setValue(accelerationText(z));
                     });
}

PlaybackSession::~PlaybackSession() {
    // Playback is stopped while the view is still attached, so the widgets follow the stop.
    session_->Stop();
    // Detached before the reset, so view calls made while the session is torn down do not reach
    // this object.
    session_->setView(nullptr);
    // The panes show the session's pictures without copies: they go blank first.
    panel_.panes()->blankAll();
    // Freed here, after the panes are blank, rather than at member destruction.
    session_.reset();
}

bool PlaybackSession::available() const {
    // With neither a drive nor a log record loaded, the port reports nothing to play.
    return session_->driveCount() > 0 || session_->logRecordCount() > 0;
}

LoadResult PlaybackSession::load(CatalogueList list, const CatalogueLists& lists,
                                 const std::vector<int>& rows) {
    const LoadResult result = session_->load(list, lists, rows);
    // The map is told only for a successful load that produced drives; the current-drive listeners
    // below are told whatever the result.
    if (result == LoadResult::Loaded && session_->driveCount() > 0 && onDriveShown) onDriveShown();
    currentDriveMayHaveChanged();
    return result;
}

void PlaybackSession::loadedEntryChosen(int row, const std::function<void(int)>& selectDrive) {
    // For drives, choosing the row that is already current does nothing; logs and memos go to the
    // session's chooseEntry.
    if (holdsDrives(session_->loadedKind())) {
        if (row != session_->currentDriveIndex()) {
            selectDrive(row);
            if (onDriveShown) onDriveShown();
            currentDriveMayHaveChanged();
        }
        return;
    }
    session_->chooseEntry(row);
}

// One inner vector per loaded log, in the order flows() lists them, rebuilt on each call.
std::vector<std::vector<LogSearchRecord>> PlaybackSession::searchRecords() const {
    std::vector<std::vector<LogSearchRecord>> files;
    for (const auto& log : session_->flows().logs()) {
        std::vector<LogSearchRecord>& records = files.emplace_back();
        // The hits show their times as the viewer shows times (GPS-corrected or not).
        const TimeCorrection shown = correctionOfLog(*log, context_.settings.showGpsTime != 0);
        for (const LogRecord& record : log->records())
            records.push_back({shown.apply(record.time), record.valid != 0, record.speed,
                               record.accelX, record.accelY, record.accelZ});
    }
    return files;
}

void PlaybackSession::thumbnailsOpened(int channel) {
    // The grid's steps replace playing: the play buttons rest until it closes.
    enableButtons(kPlayButtons, false);
    // The session gets the panes so the grid's pictures go where the playing pictures went.
    session_->thumbnailsOpened(channel, panes_);
}

void PlaybackSession::thumbnailsClosed() {
    session_->thumbnailsClosed();
    enableButtons(kPlayButtons, true);
    // A memo only plays, pauses and stops, so its moving buttons go off again after the whole set
    // was switched on.
    if (session_->loadedKind() == LoadedKind::Memo) enableButtons(kMovingButtons, false);
}

void PlaybackSession::settingsChanged() {
    panel_.displayFormatChanged();
    // The picture options are passed as a pair: deblock first, then deInterlace.
    session_->setPictureOptions({context_.settings.deblock, context_.settings.deInterlace});
    // The time and parked-skip settings are reapplied as well, since any of them may have changed.
    session_->timeSettingChanged();
    session_->parkedSkipChanged();
}

void PlaybackSession::parkedSkipChanged() {
    session_->parkedSkipChanged();
}

// ---- what the session shows ---------------------------------------------------------------

void PlaybackSession::loadedEntriesChanged(const std::vector<std::string>& lines) {
    QListWidget* list = panel_.loadedList();
    // The list is rebuilt from the given lines each time, so the current row must be set again
    // afterwards.
    list->clear();
    for (const std::string& line : lines)
        list->addItem(QString::fromStdString(line));
}

void PlaybackSession::currentEntryChanged(int row) {
    // Selecting the row in the list can mean another drive, so the listeners are told.
    panel_.loadedList()->setCurrentRow(row);
    currentDriveMayHaveChanged();
}

void PlaybackSession::currentDriveMayHaveChanged() {
    if (onCurrentDriveChanged) onCurrentDriveChanged();
}

void PlaybackSession::contentChanged(LoadedKind kind) {
    // A drive kind lets the panes show drives; only Memo turns memo mode on; the log search's old
    // hits are dropped for every kind.
    panel_.panes()->setDrivesLoaded(holdsDrives(kind));
    panel_.panes()->setMemosLoaded(kind == LoadedKind::Memo);
    panel_.logSearch()->clearResults();
    // Only an unload clears the list, the panes and the positions; other kinds keep them until the
    // session refills them.
    if (kind == LoadedKind::None) {
        panel_.loadedList()->clear();
        panel_.panes()->blankAll();
        // With nothing loaded the play-time panel shows the current local time instead of a
        // recording's time.
        panel_.playTime()->setPlayTime(currentLocalTime());
        // Nothing of the entry shown before stays: readings, information, route.
        positions_.clear();
        if (onContentCleared) onContentCleared();
        currentDriveMayHaveChanged();
    }
}

void PlaybackSession::graphChanged() {
    const std::vector<GSample>& samples = session_->graphSamples();
    // A source of None clears the graph; otherwise it is filled with the samples, the source and
    // the key channel.
    if (session_->graphSource() == GSensorSource::None)
        panel_.graph()->clear();
    else
        panel_.graph()->fill(samples, session_->graphSource(), session_->graphKeyChannel());
}

void PlaybackSession::timelineChanged() {
    panel_.seekBar()->setTimeline(session_->timeline());
    // The play time is set again because a new timeline may not contain the old position.
    panel_.seekBar()->setPlayTime(session_->playTimeMs());
}

void PlaybackSession::playTimeMoved(int64_t timeMs) {
    // The play-time panel shows the time as corrected; the seek bar places the recording's own.
    if (auto time = systemTimeFromLocalMillis(session_->timeCorrection().apply(timeMs)))
        panel_.playTime()->setPlayTime(*time);
    // When the corrected time cannot be converted the panel keeps its old value, but the seek bar
    // still moves.
    panel_.seekBar()->setPlayTime(timeMs);
}

void PlaybackSession::playButtonsEnabled(bool enabled) {
    // Only the moving buttons follow the session; Play, Pause and Stop stay as they are.
    enableButtons(kMovingButtons, enabled);
}

void PlaybackSession::enableButtons(const std::vector<const char*>& names, bool enabled) {
    // Names the panel has no button for are skipped.
    for (const char* name : names)
        if (CNQButton* button = panel_.button(name)) button->setEnabled(enabled);
}

// Called on a decode worker's thread: the pictures are presented on the window's thread.
void PlaybackSession::picturesReady() {
    // exchange returns the old flag: if a presentation is already queued this call adds nothing,
    // so three workers finishing before the window thread runs cause one presentPictures call.
    if (presentQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        &wakeContext_,
        [this] {
            // Cleared before presenting, so pictures that become ready during presentPictures
            // queue a new call instead of being missed.
            presentQueued_ = false;
            session_->presentPictures();
        },
        Qt::QueuedConnection);
}

// ---- volume -------------------------------------------------------------------------------

void PlaybackSession::VolumeDown() {
    // Clamped to 0..kVolumeSteps: at 0, VolumeDown stays at 0.
    volume_ = std::max(0, volume_ - 1);
    DL_TRACE("Volume : %d", volume_);
    applyVolume();
}

void PlaybackSession::VolumeUp() {
    volume_ = std::min(kVolumeSteps, volume_ + 1);
    DL_TRACE("Volume : %d", volume_);
    applyVolume();
}

void PlaybackSession::Mute() {
    // Mute toggles without touching volume_, so unmuting returns to the step set before.
    muted_ = !muted_;
    DL_TRACE("Mute : %d", muted_ ? 1 : 0);
    applyVolume();
}

void PlaybackSession::applyVolume() {
    // Step 7 of 10 gives 0.7; muted gives 0 whatever the step.
    session_->setVolume(muted_ ? 0.0 : double(volume_) / kVolumeSteps);
}

}  // namespace dl
