// The viewer session: the play commands, the clock's ticks, seeking, the sound, the
// pictures' settings, the thumbnail grid and the parked stretches.
#include "platform/Trace.h"
#include "platform/WorkerHost.h"
#include "playback/ViewerSession.h"

namespace dl {

namespace {

PlayState skipStateOf(int speed) {
    switch (ViewerSettings::skipSpeedOf(speed)) {
        case 2:
            return PlayState::Forward2x;
        case 4:
            return PlayState::Forward4x;
        case 8:
            return PlayState::Forward8x;
        default:
            return PlayState::Forward16x;
    }
}

}  // namespace

// ---- commands -----------------------------------------------------------------------------

void ViewerSession::Play() {
    if (loadedKind() == LoadedKind::Memo) return playMemoSound();
    clock_.Play();
}

void ViewerSession::Pause() {
    if (memoSound_) memoSound_->Stop();
    clock_.Pause();
    notifyPlayTime();
}

void ViewerSession::Stop() {
    if (memoSound_) memoSound_->Stop();
    clock_.Stop();
    notifyPlayTime();
}

void ViewerSession::Next() {
    if (loadedKind() == LoadedKind::Memo) return stepMemo(1);
    clock_.Next();
    notifyPlayTime();
}

void ViewerSession::Previous() {
    if (loadedKind() == LoadedKind::Memo) return stepMemo(-1);
    clock_.Previous();
    notifyPlayTime();
}

void ViewerSession::tick() {
    clock_.tick();
    updateAnchor();
    notifyPlayTime();
    // The seek bar marks the stretch being played through fast as it goes.
    if (view_ && clock_.skipping()) view_->timelineChanged();
}

void ViewerSession::logTick() {
    clock_.logTick();
}

int64_t ViewerSession::playTimeMs() const {
    return clock_.videoTimerRunning() ? clock_.clockMs() : clock_.playTimeMs();
}

void ViewerSession::notifyPlayTime() {
    if (view_ && loadedKind() != LoadedKind::Log) view_->playTimeMoved(playTimeMs());
}

void ViewerSession::seekTo(int64_t timeMs) {
    CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive) return;
    const PlayState state = clock_.playState();
    const bool playing = clock_.videoTimerRunning();
    if (playing) clock_.Pause();
    drive->gotoMillis(timeMs);
    if (playing) clock_.playAt(state);
    notifyPlayTime();
}

void ViewerSession::gotoSample(int index) {
    if (loadedKind() == LoadedKind::Log) {
        clock_.Stop();
        selectLogRecord(index);
        return;
    }
    if (index < 0 || index >= int(graphSamples_.size())) return;
    // The drive lands where a picture can be shown; the position moves the cursor there.
    seekTo(graphSamples_[size_t(index)].timeMs);
}

// ---- sound --------------------------------------------------------------------------------

void ViewerSession::startSound() {
    CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive) return;
    updateAnchor();
    sound_.setVolume(volume_);
    sound_.start(drive->audio(), [this] { return clockNowMs(); });
}

void ViewerSession::stopSound() {
    sound_.stop();
}

void ViewerSession::setVolume(double level) {
    volume_ = level;
    sound_.setVolume(level);
}

void ViewerSession::updateAnchor() {
    std::lock_guard lock(anchorMutex_);
    anchorClockMs_ = clock_.clockMs();
    anchorTimeMs_ = clock_.lastTickMs();
}

// Sound plays at normal speed only, where the clock moves with the time source.
int64_t ViewerSession::clockNowMs() const {
    std::lock_guard lock(anchorMutex_);
    return anchorClockMs_ + (time_.nowMs() - anchorTimeMs_);
}

// ---- pictures -----------------------------------------------------------------------------

void ViewerSession::setPictureOptions(const PictureOptions& options) {
    pipeline_.setOptions(options);
    gridDecoders_.setOptions(options, this);
    decodeShownAgain();
}

void ViewerSession::paneSizesChanged() {
    decodeShownAgain();
}

// What is shown now is decoded again, so a new choice or pane size shows at once; while
// playing the next pictures bring it.
void ViewerSession::decodeShownAgain() {
    if (clock_.videoTimerRunning()) return;
    if (CDriveRecInfo* drive = drives_.currentDrive(); drive && !grid_)
        drive->DecodeCurrentFrames();
    else if (loadedKind() == LoadedKind::Log && currentRecord_ >= 0)
        showLogRecord(currentRecord_);
    else if (loadedKind() == LoadedKind::Memo && currentMemo_ >= 0)
        showMemo(currentMemo_);
}

void ViewerSession::settlePictures() {
    pipeline_.waitUntilIdle();
    pipeline_.presentPictures();
}

void ViewerSession::thumbnailsOpened(int channel, ThumbnailSink& sink) {
    dropThumbnails();
    CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive || channel < 0 || channel >= CDriveRecInfo::kChannels) return;
    clock_.Stop();
    displays_.setThumbnailSink(&sink);
    grid_ = std::make_unique<ThumbnailGrid>(*drive, channel, displays_, gridDecoders_);
    drive->setThumbnailGrid(grid_.get());
    grid_->gotoMillis(clock_.playTimeMs());
}

void ViewerSession::thumbnailsClosed() {
    dropThumbnails();
    // The channels' panes show the frame the grid reached, decoded afresh.
    pipeline_.blankAll();
    if (CDriveRecInfo* drive = drives_.currentDrive()) drive->gotoMillis(clock_.playTimeMs());
}

void ViewerSession::dropThumbnails() {
    if (!grid_) return;
    if (CDriveRecInfo* drive = drives_.currentDrive()) drive->setThumbnailGrid(nullptr);
    grid_.reset();
}

}  // namespace dl

namespace dl {

// ---- parked stretches ---------------------------------------------------------------------

void ViewerSession::readDriveMotion() {
    motion_ = {};
    if (const CDriveRecInfo* drive = drives_.currentDrive()) {
        const int64_t beginMs = std::min(drive->beginMs(), drive->endMs());
        const int64_t endMs = std::max(drive->beginMs(), drive->endMs());
        std::vector<LogRecord> records;
        for (const std::string& path : logsMeeting(cardLogPaths_, beginMs, endMs)) {
            const std::vector<LogRecord>& read = cardLogRecords(path);
            records.insert(records.end(), read.begin(), read.end());
        }
        motion_ = driveMotionOf(records, beginMs, endMs);
    }
    parkedSkipChanged();
}

void ViewerSession::parkedSkipChanged() {
    const ViewerSettings& settings = app_.settings;
    clock_.setParkedSkip(settings.skipParked ? motion_.parked : std::vector<TimeSpan>{},
                         skipStateOf(settings.skipParkedSpeed));
    if (view_) view_->timelineChanged();
}

// A card's log read once per load: from the loaded logs, or from the card.
const std::vector<LogRecord>& ViewerSession::cardLogRecords(const std::string& path) {
    if (auto known = logRecords_.find(path); known != logRecords_.end()) return known->second;
    std::vector<LogRecord>& records = logRecords_[path];
    CInfoLogFile log;
    NullWorkerHost host;
    if (log.Load(path, host, app_.settings.mapType) == CInfoLogFile::kLoadDone)
        records.assign(log.records().begin(), log.records().end());
    return records;
}

}  // namespace dl
