// The viewer session: loading, the current entry, logs and memos.
#include "playback/ViewerSession.h"

#include <algorithm>

#include "catalogue/CardFolder.h"
#include "catalogue/EntryInfo.h"
#include "formats/DataFileScan.h"
#include "formats/EntryName.h"
#include "formats/LogClock.h"
#include "platform/FileProbe.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// A memo's record header lies in its first bytes (marker, length, frame header).
constexpr size_t kMemoHeaderBytes = 256;

}  // namespace

// The flows' screen: dialogs go to the session's loading view; the flows' moments of
// unloading and loading are the session's own. The running dialog is kept so that a
// removed card can cancel it.
class ViewerSession::FlowPrompts : public LoadingUi {
  public:
    // prompts_ starts at noView_, a do-nothing LoadingUi, so forwarding never goes through a null
    // pointer.
    explicit FlowPrompts(ViewerSession& session) : session_(session), prompts_(&noView_) {}
    // Passing null falls back to noView_ rather than storing null.
    void setView(LoadingUi* view) { prompts_ = view ? view : &noView_; }
    LoadResult runLoading(EntryLoading& dialog) override {
        // The dialog is kept only for the length of its run, so that cancelAll can reach it from a
        // card removal.
        running_ = &dialog;
        // After cancelAll, every dialog the flow starts is cancelled before it runs, until load()
        // calls reset.
        if (cancelAll_) dialog.cancel();
        const LoadResult result = prompts_->runLoading(dialog);
        running_ = nullptr;
        return result;
    }
    void showListProgress(const std::string& caption, int total) override {
        prompts_->showListProgress(caption, total);
    }
    void setListProgressPos(int position) override { prompts_->setListProgressPos(position); }
    void hideListProgress() override { prompts_->hideListProgress(); }
    void clearLogChecks() override { prompts_->clearLogChecks(); }
    // Unloading and loaded content are handled by the session, not by the view.
    void unloading() override { session_.unloading(); }
    void contentLoaded(LoadedKind kind) override { session_.contentLoaded(kind); }

    // Cancels the running dialog and every one the flow still starts.
    void cancelAll() {
        cancelAll_ = true;
        if (running_) running_->cancel();
    }
    void reset() { cancelAll_ = false; }

  private:
    ViewerSession& session_;
    LoadingUi noView_;
    LoadingUi* prompts_;
    EntryLoading* running_ = nullptr;
    bool cancelAll_ = false;
};

ViewerSession::ViewerSession(AppContext& app, Prompts& prompts, const TimeSource& time,
                             AudioSinkFactory sinks)
    : app_(app),
      time_(time),
      sinks_(std::move(sinks)),
      flowPrompts_(std::make_unique<FlowPrompts>(*this)),
      flows_(app.texts, prompts, *flowPrompts_, drives_, app.loadedKind),
      pipeline_(*this,
                [this] {
                    // The pipeline calls this while setView may be swapping pictureView_, so both
                    // take pictureViewLock_.
                    std::lock_guard lock(pictureViewLock_);
                    if (pictureView_) pictureView_->picturesReady();
                }),
      sound_(sinks_ ? sinks_() : nullptr),
      clock_(*this, time) {
    drives_.setReadBuffers(&readBuffers_);
    // The drives are wired to the clock, the pipeline and keyFileChanged, so a Normal drive's key
    // file change reaches the session.
    drives_.setLinks(&clock_, &pipeline_, [this](int channel) { keyFileChanged(channel); });
    clock_.setSound(this);
    pipeline_.setEventNames([this](int kind) { return GetEventTypeName(kind, app_.texts); });
    pipeline_.setOptions({app.settings.deblock, app.settings.deInterlace});
    gridDecoders_.setOptions(pipeline_.options(), this);
}

ViewerSession::~ViewerSession() {
    // The clock is stopped and unhooked from the session and the listener first, so nothing drives
    // playback while the rest is torn down.
    clock_.Stop();
    clock_.setSound(nullptr);
    clock_.setListener(nullptr);
    sound_.stop();
    if (memoSound_) memoSound_->Stop();
    dropThumbnails();
    pipeline_.setSink(nullptr);
    drives_.SetCurDriveInfo(-1);
    // The workers read the play state from the clock, which goes before the pipeline.
    pipeline_.stopWorkers();
}

void ViewerSession::setLoadingUi(LoadingUi* ui) {
    flowPrompts_->setView(ui);
}

void ViewerSession::setView(SessionView* view) {
    view_ = view;
    std::lock_guard lock(pictureViewLock_);
    // pictureView_ is the copy the pipeline's callback reads, so it is changed under the lock.
    pictureView_ = view;
}

void ViewerSession::setFrameSink(FrameSink* sink) {
    displays_.setFrameSink(sink);
    // The pipeline talks to displays_, which forwards to the sink; a null sink detaches the
    // pipeline completely.
    pipeline_.setSink(sink ? &displays_ : nullptr);
}

void ViewerSession::setPositionListener(PositionListener* listener) {
    displays_.setListener(listener);
    // listener_ is the displays_ wrapper, not the listener itself, and it is null when there is no
    // listener.
    listener_ = listener ? &displays_ : nullptr;
    clock_.setListener(listener_);
}

// ---- loading ------------------------------------------------------------------------------

LoadResult ViewerSession::load(CatalogueList list, const CatalogueLists& lists,
                               const std::vector<int>& rows) {
    // While loading_ is set, destroyAll only marks the removal and cancels instead of clearing.
    loading_ = true;
    // This clears a cancel left over from an earlier removal, so the new load's dialogs run.
    flowPrompts_->reset();
    cardLogPaths_ = lists.logPaths;
    // Cached log clocks and records belong to the previous card's logs.
    logClocks_.clear();
    logRecords_.clear();
    // The MapType setting narrows the valid positions of what is loaded from now on.
    flows_.setMapType(app_.settings.mapType);
    // A list that matches no case leaves NothingSelected.
    LoadResult result = LoadResult::NothingSelected;
    switch (list) {
        case CatalogueList::Event:
            result = flows_.loadEvents(lists, rows);
            break;
        case CatalogueList::Normal:
            result = flows_.loadNormals(lists, rows);
            break;
        case CatalogueList::Memo:
            result = flows_.loadMemos(lists, rows);
            break;
        case CatalogueList::Log:
            result = flows_.loadLogs(lists, rows);
            break;
    }
    loading_ = false;
    // The card went while the load ran: whatever the flow reported, nothing stays loaded.
    if (finishPendingRemoval()) return LoadResult::Cancelled;
    return result;
}

// Called through FlowPrompts when content is about to be unloaded. It stops playback and sound,
// then resets the current record, memo, time correction and drive to their empty states.
void ViewerSession::unloading() {
    clock_.Stop();
    if (memoSound_) memoSound_->Stop();
    dropThumbnails();
    for (LogPreview& preview : previews_)
        preview.clear();
    currentRecord_ = -1;
    currentMemo_ = -1;
    // An empty log path leaves a correction that carries only the wanted flag.
    correctTimesFor({});
    displays_.clearPosition();
    drives_.SetCurDriveInfo(-1);
    readDriveMotion();
    pipeline_.blankAll();
    setGraph({}, GSensorSource::None);
    if (view_) {
        view_->loadedEntriesChanged({});
        view_->timelineChanged();
    }
}

void ViewerSession::contentLoaded(LoadedKind kind) {
    drives_.setLoadedKind(kind);
    if (view_) {
        view_->contentChanged(kind);
        view_->loadedEntriesChanged(flows_.loadedEntryLines(app_.settings.showGpsTime != 0));
        // A memo is a still with its own sound, so the play buttons are disabled for it.
        view_->playButtonsEnabled(kind != LoadedKind::Memo);
    }
    // Each kind of content opens on its first entry: memo 0, log record 0, or drive 0.
    if (kind == LoadedKind::Memo) {
        showMemo(0);
    } else if (kind == LoadedKind::Log) {
        setGraph(logGraphSamples(flows_.logs()), GSensorSource::Log);
        selectLogRecord(0);
    } else if (drives_.driveCount() > 0) {
        selectDrive(0);
    }
}

void ViewerSession::destroyAll() {
    if (loading_) {
        // The workers still fill what is loaded: cancel them, and clear once they are done.
        removalPending_ = true;
        flowPrompts_->cancelAll();
        return;
    }
    clearLoaded();
}

bool ViewerSession::finishPendingRemoval() {
    // Returns true only when a removal was deferred, and clears the flag so a removal is finished
    // only once.
    if (!removalPending_) return false;
    removalPending_ = false;
    clearLoaded();
    return true;
}

void ViewerSession::clearLoaded() {
    flows_.unloadAll();
    if (view_) view_->contentChanged(LoadedKind::None);
}

// ---- the current entry ------------------------------------------------------------------

void ViewerSession::selectDrive(int index) {
    clock_.Stop();
    dropThumbnails();
    pipeline_.blankAll();
    // A drive's begin and end may come in either order, so the covering log is looked up over the
    // ordered span.
    if (const CDriveRecInfo* chosen = drives_.drive(index))
        correctTimesFor(logCovering(std::min(chosen->beginMs(), chosen->endMs()),
                                    std::max(chosen->beginMs(), chosen->endMs())));
    // An index with no drive leaves no current drive (-1).
    drives_.SetCurDriveInfo(drives_.drive(index) ? index : -1);
    readDriveMotion();
    fillDriveGraph();
    showEntryDetails();
    if (view_) {
        view_->timelineChanged();
        // currentEntryChanged is sent only when a drive was actually selected.
        if (drives_.currentDriveIndex() >= 0) view_->currentEntryChanged(index);
        view_->playTimeMoved(playTimeMs());
    }
    if (listener_ && drives_.currentDrive()) listener_->graphCursorMoved(clock_.playTimeMs());
}

void ViewerSession::chooseEntry(int row) {
    switch (drives_.loadedKind()) {
        case LoadedKind::Event:
        case LoadedKind::Normal:
            // Choosing the drive that is already current does nothing, so playback is not stopped.
            if (row != drives_.currentDriveIndex()) selectDrive(row);
            return;
        case LoadedKind::Memo:
            showMemo(row);
            return;
        case LoadedKind::Log:
            selectLogRecord(row, 0);
            return;
        default:
            return;
    }
}

// The information pane names the file the position comes from: for a normal group the key
// channel's current file, which changes as the group plays on.
void ViewerSession::showEntryDetails() {
    if (!listener_) return;
    PositionDetails details;
    if (CDriveRecInfo* drive = drives_.currentDrive()) {
        const CDriveRecChannel& key = drive->channel(drive->keyChannel());
        // Only a Normal drive whose key channel has a current file names that file; otherwise the
        // path chosen for the drive is named.
        const bool following =
            drive->driveKind() == RecordingKind::Normal && key.currentFile() >= 0;
        details.entryName = following ? fileNameOf(key.file(key.currentFile()).GetDataPath())
                                      : fileNameOf(drive->chosenPath());
        details.entryKind =
            drive->driveKind() == RecordingKind::Normal ? LoadedKind::Normal : LoadedKind::Event;
        details.gpsOffsetMs = coveringGpsOffsetMs();
    }
    listener_->positionDetails(details);
}

void ViewerSession::keyFileChanged(int channel) {
    CDriveRecInfo* drive = drives_.currentDrive();
    // Only a change of a Normal drive's key channel file redraws the graph and the details.
    if (!drive || drive->driveKind() != RecordingKind::Normal || channel != drive->keyChannel())
        return;
    DL_TRACE("KeyChannel[%d] VDX file is changed.", channel);
    fillDriveGraph();
    showEntryDetails();
    if (listener_) {
        listener_->keyChannelFileChanged(channel);
        listener_->graphCursorMoved(clock_.playTimeMs());
    }
}

void ViewerSession::fillDriveGraph() {
    CDriveRecInfo* drive = drives_.currentDrive();
    setGraph(drive ? driveGraphSamples(*drive) : std::vector<GSample>{},
             drive ? GSensorSource::Drive : GSensorSource::None);
}

void ViewerSession::setGraph(std::vector<GSample> samples, GSensorSource source) {
    graphSamples_ = std::move(samples);
    graphSource_ = source;
    if (view_) view_->graphChanged();
}

int ViewerSession::graphKeyChannel() const {
    const CDriveRecInfo* drive = drives_.currentDrive();
    return drive ? drive->keyChannel() : 0;
}

DriveTimeline ViewerSession::timeline() const {
    DriveTimeline line;
    const CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive) return line;
    line.beginMs = std::min(drive->beginMs(), drive->endMs());
    line.endMs = std::max(drive->beginMs(), drive->endMs());
    const CDriveRecChannel& key = drive->channel(drive->keyChannel());
    line.motion = motion_.samples;
    line.parked = motion_.parked;
    line.skipped = clock_.skippedStretches();
    // Event drives, and drives whose key channel has no files, count as recorded over their whole
    // span.
    if (drive->driveKind() != RecordingKind::Normal || key.fileCount() == 0) {
        line.recorded.push_back({line.beginMs, line.endMs});
        return line;
    }
    // For a Normal drive, each non-empty key file gives one stretch from its first to its last
    // frame, and the gaps between files stay unrecorded.
    for (int f = 0; f < key.fileCount(); ++f)
        if (key.file(f).frameCount() > 0)
            line.recorded.push_back(
                {key.frameMs(f, 0), key.frameMs(f, key.file(f).frameCount() - 1)});
    return line;
}

// ---- logs ---------------------------------------------------------------------------------

int ViewerSession::logRecordCount() const {
    int count = 0;
    for (const auto& log : flows_.logs())
        count += log->recordCount();
    return count;
}

const LogRecord* ViewerSession::logRecord(int index, int* fileIndex) const {
    // The index runs across the logs in order as one list. Example: with logs of 5 and 3 records,
    // index 6 is record 1 of log 1.
    if (index < 0) return nullptr;
    const auto& logs = flows_.logs();
    for (size_t f = 0; f < logs.size(); ++f) {
        if (index < logs[f]->recordCount()) {
            if (fileIndex) *fileIndex = int(f);
            return &logs[f]->records()[size_t(index)];
        }
        index -= logs[f]->recordCount();
    }
    return nullptr;
}

void ViewerSession::selectLogRecord(int fileIndex, int recordIndex) {
    const auto& logs = flows_.logs();
    if (fileIndex < 0 || fileIndex >= int(logs.size())) return;
    if (recordIndex < 0 || recordIndex >= logs[size_t(fileIndex)]->recordCount()) return;
    int index = recordIndex;
    // Converts to the same combined index. Example: record 2 of log 1, after a first log of 5
    // records, is index 7.
    for (int f = 0; f < fileIndex; ++f)
        index += logs[size_t(f)]->recordCount();
    // Unlike the one-argument form, this stops playback before moving.
    clock_.Stop();
    selectLogRecord(index);
}

void ViewerSession::selectLogRecord(int index) {
    // An index out of range leaves the current record unchanged.
    if (!logRecord(index)) return;
    currentRecord_ = index;
    showLogRecord(index);
}

void ViewerSession::showLogRecord(int index) {
    int fileIndex = -1;
    const LogRecord* record = logRecord(index, &fileIndex);
    if (!record) return;
    const std::string& logPath = flows_.logs()[size_t(fileIndex)]->path();
    // The log shown is also the log used to correct the times shown.
    correctTimesFor(logPath);
    if (listener_)
        listener_->positionDetails({.entryName = fileNameOf(logPath),
                                    .gpsTime = record->gpsTime,
                                    .headingDeg = record->course,
                                    .clockCheck = clockCheckText(logClockOf(logPath)),
                                    .entryKind = LoadedKind::Log});
    if (view_) view_->currentEntryChanged(fileIndex);
    clock_.SetPosition(positionOfLogRecord(*record), false, -1);
    showPreviews(record->time);
    if (view_) view_->playTimeMoved(record->time);
}

// Every camera's picture at the record's time stands beside the log.
void ViewerSession::showPreviews(int64_t timeMs) {
    for (int c = 0; c < CDriveRecInfo::kChannels; ++c) {
        // Each channel keeps its own preview state; a channel with no picture at that time is
        // blanked.
        std::optional<PreviewFrame> shown = previews_[size_t(c)].frameAt(flows_.preview(c), timeMs);
        if (!shown) {
            pipeline_.presentBlank(c);
            continue;
        }
        PaneFrame frame;
        frame.frame = shown->frame;
        frame.fileName = fileNameOf(shown->dataPath);
        pipeline_.presentStill(c, shown->dataPath, shown->codecKind, frame);
    }
}

// ---- memos --------------------------------------------------------------------------------

void ViewerSession::showMemo(int index) {
    const std::vector<std::string>& memos = flows_.memos();
    // An index out of range changes nothing, not even the memo sound.
    if (index < 0 || index >= int(memos.size())) return;
    if (memoSound_) memoSound_->Stop();
    currentMemo_ = index;
    const std::string& path = memos[size_t(index)];
    pipeline_.blankAll();
    const long long bytes = fileSize(path);
    // The still's record header holds the moment's time, position, speed and accelerations
    // as a frame does; a still without one shows the time of its name and no reading. Nothing
    // of a drive shown before stays.
    FRAMEINFOVIDEO position;
    // The file's start time is in seconds; it becomes milliseconds.
    const int64_t memoMs = GetFileStartTime(path) * 1000;
    // If the conversion fails, the time stays a zeroed SYSTEMTIME.
    position.time = systemTimeFromLocalMillis(memoMs).value_or(SYSTEMTIME{});
    // If the first bytes hold a readable record header, its reading replaces the name-time
    // fallback; the header is read with the MapType setting.
    if (std::optional<std::string> head = readFilePrefix(path, kMemoHeaderBytes))
        if (std::optional<FRAMEINFOVIDEO> recorded = frameOfRecord(
                ByteView(reinterpret_cast<const uint8_t*>(head->data()), head->size()),
                app_.settings.mapType))
            position = *recorded;
    // The log is looked up for the single moment of the memo: an empty span at memoMs.
    correctTimesFor(logCovering(memoMs, memoMs));
    // An empty file, or one whose size cannot be read, shows no picture but still updates the
    // details and the clock.
    if (bytes > 0) {
        PaneFrame frame;
        frame.frame = position;
        // The still's byte count is capped at the reader's record limit.
        frame.frame.size = uint32_t(std::min<long long>(bytes, FrameRecordReader::kMaxRecordBytes));
        frame.fileName = fileNameOf(path);
        pipeline_.presentStill(0, path, CodecKind::Jpeg, frame);
    }
    if (listener_)
        listener_->positionDetails({.entryName = fileNameOf(path),
                                    .entryKind = LoadedKind::Memo,
                                    .gpsOffsetMs = coveringGpsOffsetMs()});
    clock_.SetPosition(position, false, -1);
    if (view_) {
        view_->currentEntryChanged(index);
        // The time reported is the one from the file's name, even when the record header gave a
        // reading.
        view_->playTimeMoved(GetFileStartTime(path) * 1000);
    }
    playMemoSound();
}

// The memo's sound: its still's name with ".aud" (found whatever the case of the names).
void ViewerSession::playMemoSound() {
    const std::vector<std::string>& memos = flows_.memos();
    if (currentMemo_ < 0 || currentMemo_ >= int(memos.size())) return;
    const std::string& still = memos[size_t(currentMemo_)];
    const std::string sound = companionPath(FolderListing(parentFolderOf(still)), still, ".aud");
    // The player is created on the first memo played and then reused.
    if (!memoSound_) memoSound_ = std::make_unique<CG711FilePlay>(sinks_ ? sinks_() : nullptr);
    memoSound_->Stop();
    memoSound_->Play(sound);
}

void ViewerSession::stepMemo(int step) {
    const int count = int(flows_.memos().size());
    if (count == 0) return;
    // A memo index of -1 counts as 0, and the result stays within the list. Example: with 5 memos,
    // the last one plus 1 stays at 4, and -1 minus 1 gives 0.
    showMemo(std::clamp(std::max(currentMemo_, 0) + step, 0, count - 1));
}

// ---- times shown --------------------------------------------------------------------------

// The covering log is read for its clock only while corrected times are wanted, so loading
// a recording reads no log when the setting is off.
void ViewerSession::correctTimesFor(const std::string& logPath) {
    correctionLog_ = logPath;
    const bool wanted = app_.settings.showGpsTime != 0;
    // A log is only consulted when a path is given and corrected times are wanted.
    correction_ = logPath.empty() || !wanted
                      ? TimeCorrection{.wanted = wanted}
                      : TimeCorrection::of(wanted, logClockOf(logPath), fileNameOf(logPath));
}

// The card's log whose span (its name's time and at most an hour after) meets [beginMs,
// endMs]: the one running when the span begins, else the first to start inside it.
std::string ViewerSession::logCovering(int64_t beginMs, int64_t endMs) const {
    std::string running, later;
    int64_t runningStart = 0, laterStart = 0;
    for (const std::string& path : cardLogPaths_) {
        const int64_t startMs = GetFileStartTime(path) * 1000;
        // Logs with no usable start time, or that start after the span ends, cannot cover it.
        if (startMs <= 0 || startMs > endMs) continue;
        if (startMs <= beginMs) {
            // A log counts as running only if beginMs falls within its maximum span. Of two such
            // logs, the one that started later wins.
            const bool spans = beginMs - startMs <= CInfoLogFile::kMaxSpanSeconds * 1000;
            if (spans && (running.empty() || startMs > runningStart))
                running = path, runningStart = startMs;
        } else if (later.empty() || startMs < laterStart) {
            later = path, laterStart = startMs;
        }
    }
    return running.empty() ? later : running;
}

// The log's clock, from its loaded records or read from the card once.
LogClock ViewerSession::logClockOf(const std::string& path) {
    // Clocks are cached even when not measured, so a log that fails to load is not read again.
    if (auto known = logClocks_.find(path); known != logClocks_.end()) return known->second;
    LogClock clock;
    auto loaded = std::find_if(flows_.logs().begin(), flows_.logs().end(),
                               [&](const auto& log) { return log->path() == path; });
    if (loaded != flows_.logs().end()) {
        // A log that is already loaded is measured from its records, without reading the card.
        clock = measureLogClock((*loaded)->records());
    } else {
        CInfoLogFile log;
        NullWorkerHost host;
        // If the load fails, the default LogClock is kept and cached.
        if (log.Load(path, host, app_.settings.mapType) == CInfoLogFile::kLoadDone)
            clock = measureLogClock(log.records());
    }
    logClocks_[path] = clock;
    return clock;
}

// The information pane tells a frame's GPS time by the covering log's clock, so that log is
// read (once) whatever the time setting.
std::optional<int64_t> ViewerSession::coveringGpsOffsetMs() {
    // There is no offset without a covering log, or when that log's clock was not measured.
    if (correctionLog_.empty()) return std::nullopt;
    const LogClock clock = logClockOf(correctionLog_);
    return clock.measured ? std::optional<int64_t>(clock.offsetMs) : std::nullopt;
}

RecorderZone ViewerSession::recorderZone() {
    if (correctionLog_.empty()) return {};
    return RecorderZone::of(logClockOf(correctionLog_), fileNameOf(correctionLog_));
}

void ViewerSession::timeSettingChanged() {
    // The same covering log is used, but the correction is rebuilt for the new setting.
    correctTimesFor(correctionLog_);
    pipeline_.reshow();
    switch (drives_.loadedKind()) {
        case LoadedKind::Log:
            if (view_) view_->loadedEntriesChanged(flows_.loadedEntryLines(correction_.wanted));
            if (currentRecord_ >= 0) showLogRecord(currentRecord_);
            return;
        case LoadedKind::Memo:
            if (currentMemo_ < 0 || !listener_) return;
            // A memo's details fall back to its name alone; no offset is given.
            listener_->positionDetails(
                {fileNameOf(flows_.memos()[size_t(currentMemo_)]), std::nullopt, std::nullopt, {}});
            return;
        default:
            // Drives redraw their details and report the play time again.
            showEntryDetails();
            if (view_) view_->playTimeMoved(playTimeMs());
    }
}

bool ViewerSession::memoSoundPlaying() const {
    return memoSound_ && memoSound_->isPlaying();
}

}  // namespace dl
