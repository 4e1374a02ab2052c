/*
 * Connects loaded content to playback and the panel. The constructor wires the clock to the
 * timers, wave output, position listener and frame sink. It also routes catalogue choices back
 * into showDrive and showLogRecord. Drives play through the clock. Logs step record by record,
 * each record moving the clock's position and the preview picture. Memos show a still and play a
 * sound without the clock. unloading and contentLoaded bracket each load: one clears the list,
 * graph and panes, the other refills them by loaded kind (1 and 2 drives, 3 memos, 4 logs).
 */
#include "app/gui/PlaybackSession.h"

#include <QImage>
#include <QListWidget>
#include <algorithm>

#include "app/gui/CMainBackPanel.h"
#include "codec/qt/QtAudioSink.h"
#include "control/CGSensorControl.h"
#include "control/CNQButton.h"
#include "control/CPaneLogSearch.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

namespace {

constexpr int kMemoKind = 3;  // loadedKind of a memo list

GSample sampleOf(const FRAMEINFOVIDEO& frame, int64_t timeMs, int channel) {
    GSample sample;
    // Frame samples take their kind from frameType and record their channel, narrowed to a byte.
    sample.valid = 1;
    sample.x = frame.accelX;
    sample.y = frame.accelY;
    sample.z = frame.accelZ;
    sample.timeMs = timeMs;
    sample.kind = frame.frameType;
    sample.channel = uint8_t(channel);
    return sample;
}

}  // namespace

std::vector<GSample> driveGraphSamples(const CDriveRecInfo& drive) {
    std::vector<GSample> samples;
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    const int keyFile = key.currentFile();
    // No current file on the key channel, or an empty one, gives no samples at all.
    if (keyFile < 0 || keyFile >= key.fileCount() || key.file(keyFile).frameCount() == 0)
        return samples;
    // The window is the key channel's current file, from its first to its last frame. For example,
    // with a key file from 10:00:00 to 10:01:00, another channel's frame at 10:01:05 is left out.
    const int64_t firstMs = key.frameMs(keyFile, 0);
    const int64_t lastMs = key.frameMs(keyFile, key.file(keyFile).frameCount() - 1);
    for (int c = 0; c < CDriveRecInfo::kChannels; ++c) {
        const CDriveRecChannel& channel = drive.channel(c);
        for (int f = 0; f < channel.fileCount(); ++f) {
            const std::vector<FRAMEINFOVIDEO>& frames = channel.file(f).frames();
            for (int i = 0; i < int(frames.size()); ++i) {
                const int64_t timeMs = channel.frameMs(f, i);
                if (timeMs >= firstMs && timeMs <= lastMs)
                    samples.push_back(sampleOf(frames[size_t(i)], timeMs, c));
            }
        }
    }
    // stable_sort merges the channels by time, and samples with equal times keep their channel
    // order: channel 0 before channel 1.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const GSample& a, const GSample& b) { return a.timeMs < b.timeMs; });
    return samples;
}

std::vector<GSample> logGraphSamples(const std::vector<std::unique_ptr<CInfoLogFile>>& logs) {
    std::vector<GSample> samples;
    for (const auto& log : logs) {
        for (const LogRecord& record : log->records()) {
            GSample sample;
            sample.valid = 1;
            sample.x = record.accelX;
            sample.y = record.accelY;
            sample.z = record.accelZ;
            // Log samples use the record time as given and stay in load order, unsorted, with the
            // channel left at its default.
            sample.timeMs = record.time;
            sample.kind = record.recordKind;
            samples.push_back(sample);
        }
    }
    return samples;
}

FRAMEINFOVIDEO positionOfLogRecord(const LogRecord& record) {
    FRAMEINFOVIDEO frame;
    // A record time that does not convert gives a zeroed SYSTEMTIME instead of failing.
    frame.time = systemTimeFromLocalMillis(record.time).value_or(SYSTEMTIME{});
    frame.gpsValid = record.valid;
    setFramePosition(frame, record.latitude, record.longitude);
    // Speed is rounded to nearest, and negatives become 0: 42.6 becomes 43.1 and truncates to 43,
    // while -3 gives 0.
    frame.speed = uint16_t(std::max(0.0f, record.speed + 0.5f));
    frame.accelX = record.accelX;
    frame.accelY = record.accelY;
    frame.accelZ = record.accelZ;
    return frame;
}

// ---- loaded catalogue -------------------------------------------------------------------

int LoadedCatalogue::logRecordCount() const {
    // The total across every loaded log, in the same load order that logRecord counts in.
    int count = 0;
    for (const auto& log : flows_.logs())
        count += log->recordCount();
    return count;
}

const LogRecord* LoadedCatalogue::logRecord(int index, int* fileIndex) const {
    // The index is walked through the files by subtracting each file's count. With counts 5 and 3,
    // index 6 becomes 1 in file 1; index 8 and negatives give null.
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

int LoadedCatalogue::indexOfRecord(int fileIndex, int recordIndex) const {
    const auto& logs = flows_.logs();
    if (fileIndex < 0 || fileIndex >= int(logs.size())) return -1;
    int index = 0;
    for (int f = 0; f < fileIndex; ++f)
        index += logs[size_t(f)]->recordCount();
    // The inverse of logRecord: file 1, record 1 with counts 5 and 3 gives 6. A bad file or record
    // gives -1, which selectLogRecord then ignores.
    return recordIndex >= 0 && recordIndex < logs[size_t(fileIndex)]->recordCount()
               ? index + recordIndex
               : -1;
}

void LoadedCatalogue::selectLogRecord(int index) {
    // An index with no record changes nothing and fires no callback.
    if (!logRecord(index)) return;
    currentRecord_ = index;
    if (onRecordSelected) onRecordSelected(index);
}

// ---- session ----------------------------------------------------------------------------

PlaybackSession::PlaybackSession(CMainBackPanel& panel, AppContext& context, LoadingUi& loadingUi)
    : panel_(panel),
      context_(context),
      flows_(context.texts, loadingUi, drives_, context.loadedKind),
      loaded_(drives_, flows_),
      panes_(panel, [this] { return drives_.currentDrive(); }),
      positions_(panel, context.texts),
      videoTimer_([this] { clock_.tick(); }),
      logTimer_([this] { clock_.logTick(); }),
      waveOut_(std::make_unique<CAudioWaveOut>(makeSystemAudioSink())),
      clock_(loaded_, time_) {
    flows_.setMapType(context.settings.mapType);
    // The clock reports positions to positions_, ticks on the two Qt timers, and sends sound to
    // waveOut_.
    clock_.setListener(&positions_);
    clock_.setVideoTimer(&videoTimer_);
    clock_.setLogTimer(&logTimer_);
    clock_.setWaveOut(waveOut_.get());
    // Key channel file changes from the drives reach positions_, which forwards them to
    // onKeyFileChanged, set below.
    drives_.setLinks(&clock_, &panes_, &decoders_,
                     [this](int channel) { positions_.keyChannelFileChanged(channel); });
    loaded_.onRecordSelected = [this](int index) { showLogRecord(index); };
    loaded_.onDriveSelected = [this](int index) { showDrive(index); };
    positions_.onKeyFileChanged = [this](int channel) {
        CDriveRecInfo* drive = drives_.currentDrive();
        // Only drives of kind 2 regraph when their key channel's file changes, because
        // driveGraphSamples is bounded by that file's span.
        if (!drive || drive->driveKind() != 2 || channel != drive->keyChannel()) return;
        DL_TRACE("KeyChannel[%d] VDX file is changed.", channel);
        fillGraph();
        panel_.graph()->SetCursorTime(clock_.playTimeMs());
    };
    // The panes and log search pull the play state and records when they need them, instead of
    // being pushed updates.
    panel_.panes()->setPlayStateSource([this] { return clock_.playState(); });
    panel_.logSearch()->setRecordSource([this] { return searchRecords(); });
}

PlaybackSession::~PlaybackSession() {
    // The clock is stopped and detached from the wave output and listener before the wave output
    // is closed, so no tick or sound reaches them during teardown.
    clock_.Stop();
    clock_.setWaveOut(nullptr);
    clock_.setListener(nullptr);
    waveOut_->Close();
}

bool PlaybackSession::available() const {
    return driveCount() > 0 || loaded_.logRecordCount() > 0;
}

int PlaybackSession::load(int listKind, const CatalogueLists& lists, const std::vector<int>& rows) {
    // List kinds here are 0 events, 1 normals, 2 memos, and anything else logs. They differ from
    // the loaded kinds used elsewhere.
    switch (listKind) {
        case 0:
            return flows_.loadEvents(lists, rows);
        case 1:
            return flows_.loadNormals(lists, rows);
        case 2:
            return flows_.loadMemos(lists, rows);
        default:
            return flows_.loadLogs(lists, rows);
    }
}

void PlaybackSession::unloading() {
    // Clock and memo sound stop first; then the preview cache, thumbnail grid, selected record and
    // views are cleared.
    clock_.Stop();
    if (memoSound_) memoSound_->Stop();
    preview_.clear();
    dropThumbnails();
    loaded_.forgetRecord();
    clearViews();
}

void PlaybackSession::clearViews() {
    positions_.entryName.clear();
    panel_.loadedList()->clear();
    panel_.graph()->clear();
    panel_.logSearch()->clearResults();
    panel_.panes()->blankAll();
    panel_.panes()->setDrivesLoaded(false);
    panel_.panes()->setMemosLoaded(false);
}

void PlaybackSession::contentLoaded(int kind) {
    drives_.setLoadedKind(kind);
    // Until a position arrives, the play-time panel shows the current local time.
    panel_.playTime()->setPlayTime(currentLocalTime());
    panel_.panes()->setDrivesLoaded(kind == 1 || kind == 2);
    panel_.panes()->setMemosLoaded(kind == 3);
    QListWidget* list = panel_.loadedList();
    list->clear();
    for (const std::string& line : flows_.loadedEntryLines())
        list->addItem(QString::fromStdString(line));
    enablePlayButtons(kind != kMemoKind);
    // With nothing selected, stepMemo(0) treats the row as 0 and shows the first memo.
    if (kind == kMemoKind) stepMemo(0);
    if (kind == 4) {
        // Logs fill the graph with one sample per record and show record 0.
        panel_.graph()->fill(logGraphSamples(flows_.logs()), GSensorSource::Log);
        loaded_.selectLogRecord(0);
    }
}

void PlaybackSession::closeDriveFiles(int index) {
    // OpenFile(-1) is called on every channel of the drive; an unknown index does nothing.
    if (CDriveRecInfo* drive = drives_.drive(index))
        for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
            drive->channel(c).OpenFile(-1);
}

void PlaybackSession::showDrive(int index) {
    // The clock stops and the grid is dropped before switching, since the grid is attached to the
    // drive that was current.
    clock_.Stop();
    dropThumbnails();
    CDriveRecInfo* drive = drives_.drive(index);
    if (!drive) return;
    positions_.entryName = fileNameOf(drive->chosenPath());
    // Frames carry no GPS time or heading, so the log extras are dropped.
    positions_.logExtras.reset();
    drives_.SetCurDriveInfo(index);
    panel_.loadedList()->setCurrentRow(index);
    fillGraph();
    // The cursor moves to the clock's play time after the drive becomes current and the graph is
    // refilled.
    panel_.graph()->SetCursorTime(clock_.playTimeMs());
    if (onDriveShown) onDriveShown();
}

void PlaybackSession::fillGraph() {
    CDriveRecInfo* drive = drives_.currentDrive();
    // With no current drive the graph is emptied instead of filled.
    if (!drive) {
        panel_.graph()->clear();
        return;
    }
    panel_.graph()->fill(driveGraphSamples(*drive), GSensorSource::Drive, drive->keyChannel());
}

void PlaybackSession::showNoDrive() {
    clock_.Stop();
    dropThumbnails();
    // -1 leaves no drive current.
    drives_.SetCurDriveInfo(-1);
    panel_.playTime()->setPlayTime(currentLocalTime());
}

void PlaybackSession::destroyAll() {
    flows_.unloadAll();
    drives_.setLoadedKind(0);
}

void PlaybackSession::showLogRecord(int index) {
    int fileIndex = -1;
    const LogRecord* record = loaded_.logRecord(index, &fileIndex);
    if (!record) return;
    // fileIndex is set whenever logRecord returned a record, so it indexes logs safely here.
    positions_.entryName = fileNameOf(flows_.logs()[size_t(fileIndex)]->path());
    positions_.logExtras = PanelPositionListener::LogExtras{record->gpsTime, record->course};
    panel_.loadedList()->setCurrentRow(fileIndex);
    clock_.SetPosition(positionOfLogRecord(*record), false, -1);
    showPreview(record->time);
}

void PlaybackSession::showPreview(int64_t timeMs) {
    // The preview always comes from the first preview list.
    std::optional<PreviewPicture> shown = preview_.pictureAt(flows_.preview(0), timeMs);
    if (!shown) {
        panel_.panes()->pane(0)->blank();
        return;
    }
    const ShownPicture& picture = *shown->picture;
    // The row stride is width * 3, packed BGR. copy() keeps the pixels, since the decoder reuses
    // its picture on the next decode.
    QImage view(picture.bgr.data(), picture.width, picture.height, picture.width * 3,
                QImage::Format_BGR888);
    // -1 and a null drive leave the file index and frame numbers unset.
    panel_.panes()->pane(0)->SetFrame(paneFrameDataOf(shown->frame, -1, nullptr, 0), view.copy());
}

void PlaybackSession::loadedEntryChosen(int row, const std::function<void(int)>& selectDrive) {
    switch (drives_.loadedKind()) {
        case 1:
        case 2:
            // For drives the row is the drive index, and choosing the current drive again does
            // nothing.
            if (row != drives_.currentDriveIndex()) selectDrive(row);
            return;
        case 3:
            showMemo(row);
            return;
        case 4:
            // For logs the row is a file index, and record 0 of that file is shown.
            selectLogRecord(row, 0);
            return;
        default:
            return;
    }
}

void PlaybackSession::Next() {
    if (drives_.loadedKind() == kMemoKind)
        stepMemo(1);
    else
        clock_.Next();
}

void PlaybackSession::Previous() {
    if (drives_.loadedKind() == kMemoKind)
        stepMemo(-1);
    else
        clock_.Previous();
}

void PlaybackSession::stepMemo(int step) {
    QListWidget* list = panel_.loadedList();
    if (list->count() == 0) return;
    // A row of -1 counts as 0, and the result is kept in range: with 5 rows and row 4, step 1
    // stays at 4.
    const int row = std::clamp(std::max(list->currentRow(), 0) + step, 0, list->count() - 1);
    list->setCurrentRow(row);
    showMemo(row);
}

void PlaybackSession::enablePlayButtons(bool enabled) {
    // Buttons are looked up by name, and names the panel lacks are skipped.
    for (const char* name : {"BackFast", "BackPlay", "Pause", "Play", "PlayFast"})
        if (CNQButton* button = panel_.button(name)) button->setEnabled(enabled);
}

void PlaybackSession::showMemo(int index) {
    const std::vector<std::string>& memos = flows_.memos();
    if (index < 0 || index >= int(memos.size())) return;
    const std::string& path = memos[size_t(index)];
    panel_.panes()->blankAll();
    const std::optional<std::string> bytes = readFileBytes(path);
    // Local decoders, so decoding a memo does not replace the pictures held by the playback
    // decoders.
    FrameDecoders decoders;
    if (!bytes ||
        !decoders.decode(0, 1, reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())) {
        DL_TRACE("Invalid jpeg file");
    } else {
        const ShownPicture& picture = decoders.shown(0);
        QImage view(picture.bgr.data(), picture.width, picture.height, picture.width * 3,
                    QImage::Format_BGR888);
        PaneFrameData data;
        // The file start time is scaled by 1000 into the milliseconds systemTimeFromLocalMillis
        // takes.
        data.time = systemTimeFromLocalMillis(GetFileStartTime(path) * 1000).value_or(SYSTEMTIME{});
        data.fileName = fileNameOf(path);
        panel_.panes()->SetFrame(0, data, view.copy());
    }
    std::string sound = path;
    // The last four characters are swapped: "m001.jpg" becomes "m001.aud". The sound plays even
    // when the still failed to decode.
    if (sound.size() > 4) sound.replace(sound.size() - 4, 4, ".aud");
    // The player is made on the first memo and stopped before each play, so sounds never overlap.
    if (!memoSound_) memoSound_ = std::make_unique<CG711FilePlay>(makeSystemAudioSink());
    memoSound_->Stop();
    memoSound_->Play(sound);
}

void PlaybackSession::selectLogRecord(int fileIndex, int recordIndex) {
    clock_.Stop();
    // A pair that names no record gives -1, which leaves the selection as it was.
    loaded_.selectLogRecord(loaded_.indexOfRecord(fileIndex, recordIndex));
}

std::vector<std::vector<LogSearchRecord>> PlaybackSession::searchRecords() const {
    std::vector<std::vector<LogSearchRecord>> files;
    for (const auto& log : flows_.logs()) {
        // Each log gets a vector even when it is empty, so the outer index matches the file index.
        std::vector<LogSearchRecord>& records = files.emplace_back();
        for (const LogRecord& record : log->records())
            records.push_back({record.time, record.valid != 0, record.speed, record.accelX,
                               record.accelY, record.accelZ});
    }
    return files;
}

void PlaybackSession::thumbnailsOpened(int channel) {
    // Any open grid is dropped first. The new grid is attached to the drive and starts at the
    // clock's play time.
    dropThumbnails();
    CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive || channel < 0 || channel >= CDriveRecInfo::kChannels) return;
    grid_ = std::make_unique<ThumbnailGrid>(*drive, channel, panes_, decoders_);
    drive->setThumbnailGrid(grid_.get());
    grid_->gotoMillis(clock_.playTimeMs());
}

void PlaybackSession::thumbnailsClosed() {
    dropThumbnails();
    // The saved channel pictures go back into the panes. The drive then seeks to the play time to
    // show current frames.
    panes_.restoreChannels();
    if (CDriveRecInfo* drive = drives_.currentDrive()) drive->gotoMillis(clock_.playTimeMs());
}

void PlaybackSession::dropThumbnails() {
    if (!grid_) return;
    // The grid is detached from the drive before it is destroyed, so the drive is not left
    // pointing at it.
    if (CDriveRecInfo* drive = drives_.currentDrive()) drive->setThumbnailGrid(nullptr);
    grid_.reset();
}

void PlaybackSession::gotoSample(int index) {
    // For logs the graph has one sample per record in load order, so the sample index is also the
    // record index.
    if (drives_.loadedKind() == 4) {
        clock_.Stop();
        loaded_.selectLogRecord(index);
        return;
    }
    const std::vector<GSample>& samples = panel_.graph()->data().samples();
    CDriveRecInfo* drive = drives_.currentDrive();
    if (index < 0 || index >= int(samples.size()) || !drive) return;
    // A playing clock is paused, moved and resumed in the same state; a stopped clock stays
    // stopped.
    const int state = clock_.playState();
    const bool playing = state != CMgrPlayControl::kStopped;
    if (playing) clock_.Pause();
    // The drive lands where a picture can be shown; the position moves the cursor there.
    drive->gotoMillis(samples[size_t(index)].timeMs);
    if (playing) clock_.playAt(state);
}

void PlaybackSession::VolumeDown() {
    // The volume stays within 0 to kVolumeSteps.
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
    muted_ = !muted_;
    DL_TRACE("Mute : %d", muted_ ? 1 : 0);
    applyVolume();
}

void PlaybackSession::applyVolume() {
    // Level is the step over kVolumeSteps, so step 7 gives 0.7. Mute sends 0 but keeps volume_, so
    // unmuting restores the old level.
    waveOut_->setVolume(muted_ ? 0.0 : double(volume_) / kVolumeSteps);
}

}  // namespace dl
