/*
 * Play is driven by timer ticks. Each command sets the play state and restarts either the video
 * timer or, when a log is loaded, the log timer. A video tick measures real elapsed time from the
 * time source, scales it by the state's row in kStates, advances clockMs_ and asks the current
 * drive to step there; a zero result ends play. Inside parked stretches the step state becomes the
 * skip state and the range covered is recorded. SetPosition, called back with each displayed
 * frame, updates the play time and passes the position, graph cursor and map moves to the
 * listener.
 */
#include "playback/CMgrPlayControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "formats/RecorderTime.h"
#include "platform/Trace.h"
#include "playback/CDriveRecInfo.h"

namespace dl {
namespace {

// Handed to the listener as all three accelerations when the position carries none.
constexpr double kNoValue = 10000.0;
// A key-channel frame further than this from the displayed stamp is not used as the position.
constexpr int64_t kKeyFrameFeedMs = 1500;

// One moving state: its speed factor doubled so that half speed stays an integer, the video timer
// interval for MPEG-4 and for JPEG drives, and the log timer interval.
struct StateRow {
    int factorTimesTwo;  // the factor is this / 2
    int interCoded;
    int intraOnly;
    int log;
};

// The moving states, ForwardHalf (2) to Backward16x (13).
constexpr StateRow kStates[] = {
    {1, 50, 50, 2000},  {2, 25, 25, 1000},  {4, 12, 33, 500},     {8, 100, 33, 250},
    {16, 50, 33, 125},  {32, 25, 33, 62},   {-1, 1000, 50, 2000}, {-2, 500, 25, 1000},
    {-4, 250, 33, 500}, {-8, 100, 33, 250}, {-16, 50, 33, 125},   {-32, 25, 33, 62},
};

// The row index is the state minus ForwardHalf, so ForwardHalf maps to row 0 and Backward16x to
// row 11; stopped and any other non-moving state get no row.
const StateRow* rowOf(PlayState state) {
    if (!isForward(state) && !isBackward(state)) return nullptr;
    return &kStates[int(state) - int(PlayState::ForwardHalf)];
}

bool sameGps(const FRAMEINFOVIDEO& a, const FRAMEINFOVIDEO& b) {
    return a.gpsValid == b.gpsValid && a.latHemisphere == b.latHemisphere &&
           a.latDegrees == b.latDegrees && a.latMinutes == b.latMinutes &&
           a.latSeconds == b.latSeconds && a.lonHemisphere == b.lonHemisphere &&
           a.lonDegrees == b.lonDegrees && a.lonMinutes == b.lonMinutes &&
           a.lonSeconds == b.lonSeconds;
}

}  // namespace

// Monotonic milliseconds, unaffected by changes to the wall clock.
int64_t SteadyTimeSource::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CMgrPlayControl::CMgrPlayControl(PlayCatalogue& catalogue, const TimeSource& time)
    : catalogue_(catalogue), time_(time), playTimeMs_(currentLocalMillis()) {}

CMgrPlayControl::~CMgrPlayControl() {
    // Both timers are stopped so no tick reaches a destroyed clock.
    stopVideo();
    stopLog();
}

// Example: 40 ms elapsed at Forward16x (factorTimesTwo 32) gives 40 * 16 = 640 ms, and 25 ms at
// ForwardHalf gives 25 / 2 = 12 ms. The half-speed rows divide the elapsed time first because
// factorTimesTwo / 2 would be 0. Backward rows give negative results.
int64_t CMgrPlayControl::scaledElapsed(PlayState state, int64_t elapsedMs) {
    const StateRow* row = rowOf(state);
    if (!row) return 0;
    if (row->factorTimesTwo == 1 || row->factorTimesTwo == -1)
        return row->factorTimesTwo * (elapsedMs / 2);
    return elapsedMs * (row->factorTimesTwo / 2);
}

// A state without a row (not moving) gets interval 0.
int CMgrPlayControl::videoInterval(PlayState state, CodecKind codingMode) {
    const StateRow* row = rowOf(state);
    if (!row) return 0;
    return codingMode == CodecKind::Jpeg ? row->intraOnly : row->interCoded;
}

int CMgrPlayControl::logInterval(PlayState state) {
    const StateRow* row = rowOf(state);
    return row ? row->log : 0;
}

SYSTEMTIME CMgrPlayControl::GetPlayTime() const {
    // A play time that cannot be converted yields a zero-filled SYSTEMTIME.
    return systemTimeFromLocalMillis(playTimeMs_).value_or(SYSTEMTIME{});
}

// ---- commands -------------------------------------------------------------------------

void CMgrPlayControl::command(PlayState nextState) {
    if (layout_ == 3) return;
    if (logMode()) {
        // With a log loaded but empty, the command leaves the state and the timers as they are.
        if (catalogue_.logRecordCount() <= 0) return;
        state_ = nextState;
        startLog();
        return;
    }
    state_ = nextState;
    startVideo();
}

void CMgrPlayControl::Play() {
    // Pressing Play while already playing forward drops to half speed; from any other state it
    // starts normal forward play. Back toggles the same way backward.
    command(state_ == PlayState::Forward ? PlayState::ForwardHalf : PlayState::Forward);
}
void CMgrPlayControl::Back() {
    command(state_ == PlayState::Backward ? PlayState::BackwardHalf : PlayState::Backward);
}

void CMgrPlayControl::FastForward() {
    const PlayState state = state_;
    // Steps Forward2x to 4x to 8x to 16x; from 16x or from any state that is not fast forward it
    // starts again at 2x.
    command(state >= PlayState::Forward2x && state <= PlayState::Forward8x
                ? PlayState(int(state) + 1)
                : PlayState::Forward2x);
}

void CMgrPlayControl::FastBackward() {
    const PlayState state = state_;
    command(state >= PlayState::Backward2x && state <= PlayState::Backward8x
                ? PlayState(int(state) + 1)
                : PlayState::Backward2x);
}

void CMgrPlayControl::Pause() {
    if (logMode()) {
        // Pause with an empty log does nothing, the state included.
        if (catalogue_.logRecordCount() <= 0) return;
        stopLog();
    } else {
        stopVideo();
    }
    state_ = kStopped;
}

void CMgrPlayControl::Stop() {
    stopVideo();
    // A log being played stops too: its timer must not run on in the stopped state.
    stopLog();
    state_ = kStopped;
}

void CMgrPlayControl::Next() {
    if (logMode()) {
        const int count = catalogue_.logRecordCount();
        if (count <= 0) return;
        state_ = kStopped;
        stopLog();
        // Clamped to the last record, so Next on the last record selects it again.
        const int index = std::min(catalogue_.currentLogRecord() + 1, count - 1);
        catalogue_.selectLogRecord(index);
        return;
    }
    // While playing, Next only stops; a frame step happens on a later press, once the clock is
    // stopped and the timer idle.
    if (state_ != kStopped || videoRunning_) {
        stopVideo();
        state_ = kStopped;
        return;
    }
    if (CDriveRecInfo* drive = catalogue_.currentDrive()) drive->StepNext();
}

void CMgrPlayControl::Previous() {
    if (logMode()) {
        if (catalogue_.logRecordCount() <= 0) return;
        state_ = kStopped;
        stopLog();
        // Clamped at record 0, like Next at the other end.
        catalogue_.selectLogRecord(std::max(catalogue_.currentLogRecord() - 1, 0));
        return;
    }
    if (state_ != kStopped || videoRunning_) {
        stopVideo();
        state_ = kStopped;
        return;
    }
    if (CDriveRecInfo* drive = catalogue_.currentDrive()) drive->StepPrev();
}

// ---- video timer ----------------------------------------------------------------------

void CMgrPlayControl::startVideo() {
    // Stopping first lets a command restart the timer with the new state's interval.
    stopVideo();
    // Layouts 1 and 2 restart the clock from the play time; other layouts keep clockMs_ where it
    // was.
    if (layout_ == 1 || layout_ == 2) clockMs_ = playTimeMs_;
    lastTickMs_ = time_.nowMs();
    const CDriveRecInfo* drive = catalogue_.currentDrive();
    // Without a drive the MPEG-4 interval is used.
    const int interval = videoInterval(state_, drive ? drive->codingMode() : CodecKind::Mpeg4);
    // Without a timer object play still counts as running, so tick() can be called directly. A
    // timer that fails to start leaves the clock stopped.
    if (videoTimer_ && !videoTimer_->start(interval, state_ == kPlay)) {
        DL_TRACE("MM Timer : GetDevCaps Error");
        state_ = kStopped;
        return;
    }
    videoRunning_ = true;
    // Sound runs only at normal forward speed.
    if (state_ == kPlay && sound_) sound_->startSound();
}

void CMgrPlayControl::stopVideo() {
    if (videoRunning_ && videoTimer_) videoTimer_->stop();
    videoRunning_ = false;
    skipping_ = false;
    if (sound_) sound_->stopSound();
}

void CMgrPlayControl::finished() {
    stopVideo();
    state_ = kStopped;
    if (listener_) listener_->playStopped();
}

void CMgrPlayControl::tick() {
    if (!videoRunning_) return;
    const int64_t now = time_.nowMs();
    const int64_t elapsed = now - lastTickMs_;
    lastTickMs_ = now;
    // The stretch is looked up at the clock's value before it advances, so a tick that begins
    // outside a stretch steps at the chosen state even if it ends inside one.
    const TimeSpan* parked = parkedAt(clockMs_);
    setSkipping(parked != nullptr);
    const PlayState step = stepState();
    const int64_t fromMs = clockMs_;
    clockMs_ += scaledElapsed(step, elapsed);
    if (parked) {
        // Example: clock 11800 in stretch 9000..12000 with skip state Forward16x and 40 ms
        // elapsed: 11800 + 640 = 12440 is cut to 12000, so the fast speed never carries past the
        // stretch.
        clockMs_ = std::min(clockMs_, parked->endMs);
        markSkipped(fromMs, clockMs_);
    }
    CDriveRecInfo* drive = catalogue_.currentDrive();
    // A missing drive or a zero result from playTick stops play and tells the listener.
    if (!drive || drive->playTick(step, clockMs_) == 0) finished();
}

// ---- parked stretches -----------------------------------------------------------------

void CMgrPlayControl::setParkedSkip(std::vector<TimeSpan> stretches, PlayState skipState) {
    // New stretches also clear what was recorded as skipped; with none, skipping ends at once
    // (restarting the sound in normal play).
    parked_ = std::move(stretches);
    skipped_.clear();
    skipState_ = skipState;
    if (parked_.empty()) setSkipping(false);
}

const TimeSpan* CMgrPlayControl::parkedAt(int64_t clockMs) const {
    const PlayState state = state_;
    // Only forward states slower than the skip state skip; backward play and faster forward play
    // go through stretches at their own speed.
    if (!isForward(state) || speed(state) >= speed(skipState_)) return nullptr;
    for (const TimeSpan& stretch : parked_)
        if (stretch.contains(clockMs)) return &stretch;
    return nullptr;
}

// The stretch played through fast grows, or a new one starts.
void CMgrPlayControl::markSkipped(int64_t fromMs, int64_t toMs) {
    // Example: with 9000..10000 recorded, a tick from 10000 to 10640 extends it to 9000..10640; a
    // tick starting anywhere else opens a new entry.
    if (!skipped_.empty() && skipped_.back().endMs == fromMs)
        skipped_.back().endMs = toMs;
    else
        skipped_.push_back({fromMs, toMs});
}

// Sound plays at normal speed only: it rests while a stretch goes by fast.
void CMgrPlayControl::setSkipping(bool skipping) {
    if (skipping == skipping_) return;
    skipping_ = skipping;
    // Sound is toggled only in normal forward play, the one state in which startVideo starts it.
    if (state_ == kPlay && sound_) {
        if (skipping)
            sound_->stopSound();
        else
            sound_->startSound();
    }
}

// ---- log timer ------------------------------------------------------------------------

void CMgrPlayControl::startLog() {
    stopLog();
    // The graph cursor is placed at the play time before the first log tick.
    if (listener_) listener_->graphCursorMoved(playTimeMs_);
    if (logTimer_) logTimer_->start(logInterval(state_), false);
    logRunning_ = true;
}

void CMgrPlayControl::stopLog() {
    if (logRunning_ && logTimer_) logTimer_->stop();
    logRunning_ = false;
}

void CMgrPlayControl::logTick() {
    if (!logRunning_) return;
    // A tick arriving after a stop only stops the log timer.
    if (state_ == kStopped) {
        stopLog();
        return;
    }
    // One record per tick, forward states onward and backward states back; leaving either end
    // stops play and notifies the listener.
    const int index = catalogue_.currentLogRecord() + (isForward(state_) ? 1 : -1);
    if (index >= 0 && index < catalogue_.logRecordCount()) {
        catalogue_.selectLogRecord(index);
        return;
    }
    stopLog();
    state_ = kStopped;
    if (listener_) listener_->playStopped();
}

// ---- position -------------------------------------------------------------------------

const FRAMEINFOVIDEO* CMgrPlayControl::keyFrameNear(int64_t stampMs) const {
    // The key channel's current frame, but only while it lies within kKeyFrameFeedMs of the stamp;
    // otherwise null.
    CDriveRecInfo* drive = catalogue_.currentDrive();
    if (!drive) return nullptr;
    const CDriveRecChannel& key = drive->channel(drive->keyChannel());
    if (!key.hasCurrentFrame()) return nullptr;
    if (std::llabs(key.currentFrameMs() - stampMs) > kKeyFrameFeedMs) return nullptr;
    return key.currentFrame();
}

void CMgrPlayControl::SetPosition(const FRAMEINFOVIDEO& frame, bool fromPlayback, int driveIndex) {
    const int64_t stampMs = TimeToMillis(frame.time);
    const LoadedKind kind = catalogue_.loadedKind();
    // A negative drive index is a position that does not come from a drive's channels (a log
    // record or a memo); the play time follows it only for a log.
    if (driveIndex < 0) {
        position_ = frame;
        lastDriveIndex_ = -1;
        if (kind == LoadedKind::Log) playTimeMs_ = stampMs;
        if (listener_) {
            // A memo's still read from its record (frame type set) carries its accelerations;
            // a log position and a memo without a record have none.
            if (kind == LoadedKind::Memo && frame.frameType != 0)
                listener_->positionChanged(frame, frame.accelX, frame.accelY, frame.accelZ - 1.0);
            else
                listener_->positionChanged(frame, kNoValue, kNoValue, kNoValue);
            listener_->graphCursorMoved(stampMs);
            if (kind == LoadedKind::Log) listener_->mapFollow();
        }
        return;
    }
    const int64_t oldMs = playTimeMs_;
    const FRAMEINFOVIDEO previous = position_;
    playTimeMs_ = stampMs;
    lastDriveIndex_ = driveIndex;
    const bool video = holdsDrives(kind);
    // During video playback the key channel's frame supplies GPS and accelerations, while the time
    // stays that of the displayed frame.
    const FRAMEINFOVIDEO* key = video && fromPlayback ? keyFrameNear(stampMs) : nullptr;
    position_ = key ? *key : frame;
    position_.time = frame.time;
    // With no key frame near, the cursor goes to the stamp; with one, to the key frame's own time.
    showPosition(position_, key == nullptr && video && fromPlayback,
                 key ? TimeToMillis(key->time) : stampMs);
    // For normal recordings the time bar gets both the old and the new play time.
    if (kind == LoadedKind::Normal && listener_) listener_->playTimeBarMoved(oldMs, stampMs);
    // The map follows at half and normal speed, either way, and every jump while resting
    // (a seek, a graph click, a step).
    const int stateSpeed = speed(stepState());
    const bool followingState = stateSpeed == 1 || stateSpeed == 2 || state_ == kStopped;
    // The map follows only when the position has a fix that differs from the previous position.
    if (position_.gpsValid && !sameGps(previous, position_) && followingState && listener_)
        listener_->mapFollow();
}

void CMgrPlayControl::showPosition(const FRAMEINFOVIDEO& data, bool moveCursorToStamp,
                                   int64_t cursorMs) {
    if (!listener_) return;
    listener_->positionChanged(data, data.accelX, data.accelY, data.accelZ - 1.0);
    // The cursor also moves whenever cursorMs is non-zero, so only a time of 0 without the flag
    // leaves it in place.
    if (moveCursorToStamp || cursorMs != 0) listener_->graphCursorMoved(cursorMs);
}

void CMgrPlayControl::SetGpsPosition(bool valid, double latitude, double longitude, double a,
                                     double b, double c) {
    position_.gpsValid = valid ? 1 : 0;
    setFramePosition(position_, latitude, longitude);
    // a is rounded to the nearest integer, b and c truncated, when stored as 16-bit values.
    position_.aux16A = uint16_t(a + 0.5);
    position_.aux16B = uint16_t(b);
    position_.aux16C = uint16_t(c);
}

PlayMapPoint CMgrPlayControl::GetGpsPosition() const {
    PlayMapPoint point;
    // Without a GPS fix the point keeps entry and record -1 and kind 0.
    if (!position_.gpsValid) return point;
    point.entry = point.record = 0;
    point.kind = 2;
    point.latitude = frameLatitude(position_);
    point.longitude = frameLongitude(position_);
    return point;
}

void CMgrPlayControl::GotoVideo(int first, int second) {
    DL_TRACE("............................... Goto Video DirveIdx:%d, FrameIdx:%d", first, second);
    const LoadedKind kind = catalogue_.loadedKind();
    if (kind == LoadedKind::Log) {
        stopLog();
        catalogue_.selectLogRecord(first);
        return;
    }
    if (!holdsDrives(kind)) return;
    // For normal recordings both arguments are packed: first holds the drive index in its high 16
    // bits and the channel in its low 16, and second holds the file index high and the frame index
    // low, with 0xFFFF standing for -1. Example: first 0x00030002 and second 0x0001FFFF give drive
    // 3, channel 2, file 1, frame -1. Event recordings pass drive and frame directly and use the
    // key channel's first file.
    const int driveIndex = kind == LoadedKind::Normal ? int(uint32_t(first) >> 16) : first;
    CDriveRecInfo* drive = catalogue_.drive(driveIndex);
    if (!drive) return;
    // Play stops before the drive is switched and positioned.
    Stop();
    if (catalogue_.currentDriveIndex() != driveIndex) catalogue_.selectDrive(driveIndex);
    const int channelIndex = kind == LoadedKind::Normal ? (first & 0xFFFF) : drive->keyChannel();
    const int fileIndex = kind == LoadedKind::Normal ? int(uint32_t(second) >> 16) : 0;
    int frameIndex = kind == LoadedKind::Normal ? (second & 0xFFFF) : second;
    if (kind == LoadedKind::Normal && frameIndex == 0xFFFF) frameIndex = -1;
    if (channelIndex < 0 || channelIndex > 2) return;
    const CDriveRecChannel& channel = drive->channel(channelIndex);
    if (fileIndex < 0 || fileIndex >= channel.fileCount()) return;
    const FRAMEINFOVIDEO* frame = channel.file(fileIndex).GetFrame(frameIndex);
    // The drive jumps to the frame's time, milliseconds included, so every channel lands by the
    // time rather than by frame index.
    if (frame) drive->GotoTime(frame->time, true);
}

}  // namespace dl
