/*
 * Keeps the recording channels of one drive in step with a shared playback clock. Jumps
 * (GotoTime), single steps (StepNext, StepPrev) and clock ticks (PlayForward, PlayBackward through
 * playTick) move each channel's frame cursor, record per channel in moved_, skip_ and atEnd_ what
 * happened, and then land on one channel, whose frame sets the clock position before the current
 * frames are decoded. Forward moves land on the earliest frame found and backward moves on the
 * latest. While a thumbnail grid is attached, jumps and steps go to it instead, and millisecond
 * tolerances decide whether a channel follows the clock, waits, skips, or forces a
 * resynchronisation.
 */
#include "playback/CDriveRecInfo.h"

#include <cstdio>
#include <cstdlib>

#include "formats/RecorderTime.h"
#include "platform/Trace.h"
#include "playback/ThumbnailGrid.h"

namespace dl {
namespace {

int64_t distance(int64_t a, int64_t b) {
    return std::llabs(a - b);
}

// Faster forward speeds allow a wider gap between a channel and the clock; for example Forward8x
// allows 4950 ms, and states not listed allow 1950 ms.
int64_t forwardTolerance(PlayState state) {
    switch (state) {
        case PlayState::Forward4x:
            return 2950;
        case PlayState::Forward8x:
            return 4950;
        case PlayState::Forward16x:
            return 8950;
        default:
            return 1950;
    }
}

// A channel farther than this from the play time steps only when its next or previous frame comes
// within this range.
constexpr int64_t kStepToleranceMs = 900;
constexpr int64_t kBackwardToleranceMs = 3950;
// A moved channel more than the tolerance plus this amount from the reference makes a forward tick
// invalid and triggers resyncForward.
constexpr int64_t kInvalidExtraMs = 2000;
// In placeChannel a frame of type 2 may land up to this long before the target; a frame of type 1
// must be at or after it.
constexpr int64_t kKeyFrameLeadMs = 500;
// Extra room blankDistant allows before blanking a channel.
constexpr int64_t kDecodeMarginMs = 100;

SYSTEMTIME stampOf(int64_t millis) {
    // A time that cannot be converted gives an all-zero SYSTEMTIME.
    return systemTimeFromLocalMillis(millis).value_or(SYSTEMTIME{});
}

}  // namespace

// With a null sharedBuffers the object creates and owns its own buffers; buffers_ refers to
// whichever set is used.
CDriveRecInfo::CDriveRecInfo(ChannelReadBuffers* sharedBuffers)
    : ownBuffers_(sharedBuffers ? nullptr : std::make_unique<ChannelReadBuffers>()),
      buffers_(sharedBuffers ? *sharedBuffers : *ownBuffers_) {
    reset();
}

CDriveRecInfo::~CDriveRecInfo() = default;

void CDriveRecInfo::attach(DriveLinks links) {
    links_ = std::move(links);
}

bool CDriveRecInfo::followsChannel(int channelIndex) const {
    // Only the key channel of a normal recording reports file changes through keyFileChanged.
    return driveKind_ == RecordingKind::Normal && channelIndex == keyChannel_;
}

void CDriveRecInfo::channelFileChanged(int channelIndex) {
    if (links_.keyFileChanged) links_.keyFileChanged(channelIndex);
}

void CDriveRecInfo::reset() {
    for (CDriveRecChannel& channel : channels_)
        channel.clear();
    audio_.clear();
    codingMode_ = CodecKind::Jpeg;
    driveKind_ = RecordingKind::None;
    keyChannel_ = 0;
    beginMs_ = endMs_ = 0;
    beginTime_ = endTime_ = SYSTEMTIME{};
    chosenPath_.clear();
    origins_ = {};
}

void CDriveRecInfo::setSpan(int64_t beginMs, int64_t endMs) {
    beginMs_ = beginMs;
    endMs_ = endMs;
    beginTime_ = stampOf(beginMs);
    endTime_ = stampOf(endMs);
}

// One MPEG-4 file in any channel switches the whole drive to MPEG-4 stepping.
void CDriveRecInfo::updateCodingMode() {
    codingMode_ = CodecKind::Jpeg;
    for (const CDriveRecChannel& channel : channels_)
        for (int f = 0; f < channel.fileCount(); ++f)
            if (channel.file(f).codecKind() == CodecKind::Mpeg4) codingMode_ = CodecKind::Mpeg4;
}

int64_t CDriveRecInfo::playTimeMs() const {
    // Without a clock, the play time is the start of the span.
    return links_.clock ? links_.clock->playTimeMs() : beginMs_;
}

PlayState CDriveRecInfo::playState() const {
    return links_.clock ? links_.clock->stepState() : PlayState::Stopped;
}

void CDriveRecInfo::setPosition(const FRAMEINFOVIDEO& frame) {
    if (links_.clock) links_.clock->SetPosition(frame, true, links_.driveIndex);
}

void CDriveRecInfo::showPositionOf(int channel) {
    // at() throws on an index out of range; a channel without a current frame leaves the position
    // unchanged.
    if (const FRAMEINFOVIDEO* frame = channels_.at(size_t(channel)).currentFrame())
        setPosition(*frame);
}

void CDriveRecInfo::land(int channel) {
    // Callers pick only channels that have a current frame, since it is dereferenced here.
    setPosition(*channels_[size_t(channel)].currentFrame());
    DecodeCurrentFrames();
}

void CDriveRecInfo::clearFlags() {
    skip_.fill(false);
    moved_.fill(false);
    atEnd_.fill(false);
}

int CDriveRecInfo::playTick(PlayState state, int64_t targetMs) {
    return isForward(state) ? PlayForward(state, targetMs) : PlayBackward(targetMs);
}

// ---- jumps ----------------------------------------------------------------------------

bool CDriveRecInfo::GotoTime(const SYSTEMTIME& time, bool convertMillis) {
    if (convertMillis) return gotoMillis(TimeToMillis(time));
    SYSTEMTIME whole = time;
    whole.wMilliseconds = 0;
    // Without millisecond conversion the target is cut to whole seconds, and gotoMillis cuts the
    // span the same way.
    return gotoMillis(TimeToMillis(whole), true);
}

bool CDriveRecInfo::gotoMillis(int64_t targetMs, bool wholeSeconds) {
    int64_t begin = beginMs_, end = endMs_;
    if (wholeSeconds) {
        // For example begin 12345 and end 15980 become 12000 and 15000, so a target of 15500 is
        // clamped to 15000.
        begin -= begin % 1000;
        end -= end % 1000;
    }
    if (targetMs < begin) targetMs = begin;
    if (targetMs > end) targetMs = end;
    if (grid_) return grid_->gotoMillis(targetMs);
    clearFlags();
    int position = -1;
    // Every channel is placed independently; the one whose placed frame is earliest becomes the
    // landing, with later channels winning ties.
    for (int c = 0; c < kChannels; ++c) {
        if (!placeChannel(c, targetMs)) continue;
        const int64_t ms = channels_[size_t(c)].currentFrameMs();
        if (position < 0 || ms <= channels_[size_t(position)].currentFrameMs()) position = c;
    }
    if (position >= 0) land(position);
    return position >= 0;
}

bool CDriveRecInfo::placeChannel(int c, int64_t targetMs) {
    CDriveRecChannel& channel = channels_[size_t(c)];
    if (channel.fileCount() == 0) return false;
    const int previousFile = channel.currentFile();
    for (int f = 0; f < channel.fileCount(); ++f) {
        const std::vector<FRAMEINFOVIDEO>& frames = channel.file(f).frames();
        for (int i = 0; i < int(frames.size()); ++i) {
            const int64_t ms = channel.frameMs(f, i);
            const uint8_t type = frames[size_t(i)].frameType;
            // The first match in file order wins: for target 10000 a type 1 frame at 10040 or a
            // type 2 frame at 9600 qualifies, but a type 2 frame at 9400 does not.
            if ((type == 1 && ms >= targetMs) || (type == 2 && ms > targetMs - kKeyFrameLeadMs)) {
                if (channel.currentFile() != f) channel.OpenFile(f);
                channel.setFrameIndex(f, i);
                // Compares with the file open before the search, so a jump into another file is
                // reported only for the followed key channel.
                if (f != previousFile && followsChannel(c)) channelFileChanged(c);
                return channel.hasCurrentFrame();
            }
        }
    }
    const int last = channel.fileCount() - 1;
    const CInfoVdxFile& lastFile = channel.file(last);
    // If the target lies past every frame but within one second after the channel's last frame,
    // the channel lands on the last frame of type 1 or 2.
    if (channel.frameMs(last, lastFile.frameCount() - 1) >= targetMs - 1000) {
        for (int i = lastFile.frameCount() - 1; i >= 0; --i) {
            const uint8_t type = lastFile.frames()[size_t(i)].frameType;
            if (type != 1 && type != 2) continue;
            if (channel.currentFile() != last) channel.OpenFile(last);
            channel.setFrameIndex(last, i);
            return channel.hasCurrentFrame();
        }
    }
    // Otherwise the channel is set to file -1, except the key channel while an event list is
    // loaded.
    if (!(links_.eventListLoaded && c == keyChannel_)) channel.OpenFile(-1);
    DL_TRACE("ch%d - Can't goto", c);
    return false;
}

// ---- single steps ---------------------------------------------------------------------

int CDriveRecInfo::StepNext() {
    if (grid_) return grid_->stepNext();
    // For an event recording, stepping stops once every channel's first file sits at its last
    // frame; only file 0 is looked at.
    if (driveKind_ == RecordingKind::Event) {
        bool allAtLast = true;
        for (const CDriveRecChannel& channel : channels_)
            if (channel.fileCount() > 0 &&
                channel.file(0).currentIndex() < channel.file(0).frameCount() - 1)
                allAtLast = false;
        if (allAtLast) {
            DL_TRACE("Last Frame");
            return 0;
        }
    }
    const int64_t playMs = playTimeMs();
    // kEndAllowanceMs lets play run a little past the recorded end before stepping stops.
    if (playMs >= endMs_ + kEndAllowanceMs) {
        DL_TRACE("PlayTime >= Drive End Time");
        return 0;
    }
    clearFlags();
    for (int c = 0; c < kChannels; ++c) {
        CDriveRecChannel& channel = channels_[size_t(c)];
        if (!channel.hasCurrentFrame()) continue;
        // A channel far from the clock moves only if its next landing frame comes within
        // tolerance, and then moves to the next key frame; otherwise it stays put.
        if (distance(channel.currentFrameMs(), playMs) > kStepToleranceMs) {
            int f = 0, i = 0;
            if (channel.peekNextLanding(f, i) &&
                distance(channel.frameMs(f, i), playMs) <= kStepToleranceMs)
                moved_[size_t(c)] = channel.NextKey(0);
        } else {
            moved_[size_t(c)] = channel.Next();
        }
    }
    int position = -1;
    for (int c = 0; c < kChannels; ++c) {
        const CDriveRecChannel& channel = channels_[size_t(c)];
        const bool lastFile = channel.currentFile() == channel.fileCount() - 1;
        // A non-key channel with no file, or at the last frame of its last file, counts as ended
        // and cannot be landed on; the key channel never counts as ended.
        atEnd_[size_t(c)] =
            c != keyChannel_ &&
            (channel.currentFile() < 0 ||
             (lastFile &&
              channel.currentFrameIndex() == channel.file(channel.currentFile()).frameCount() - 1));
        if (atEnd_[size_t(c)] || !channel.hasCurrentFrame()) continue;
        if (position < 0 ||
            channel.currentFrameMs() <= channels_[size_t(position)].currentFrameMs())
            position = c;
    }
    if (position >= 0) land(position);
    // Returns 1 even when no channel could be landed on.
    return 1;
}

int CDriveRecInfo::StepPrev() {
    if (grid_) return grid_->stepPrev();
    const CDriveRecChannel& key = channels_[size_t(keyChannel_)];
    // For an event recording, the key channel at the first frame of its first file cannot step
    // back.
    if (driveKind_ == RecordingKind::Event && key.fileCount() > 0 &&
        key.file(0).currentIndex() < 1) {
        DL_TRACE("First Frame");
        return 0;
    }
    const int64_t playMs = playTimeMs();
    if (playMs <= beginMs_) {
        DL_TRACE("PlayTime<= Drive Begin Time");
        return 0;
    }
    clearFlags();
    bool anyFiles = false;
    for (int c = 0; c < kChannels; ++c) {
        CDriveRecChannel& channel = channels_[size_t(c)];
        if (channel.fileCount() == 0) continue;
        anyFiles = true;
        // A channel that has run past its end (file -1) reopens at the last frame of its last file
        // so it can step back into range.
        if (channel.currentFile() < 0) {
            const int last = channel.fileCount() - 1;
            channel.OpenFile(last);
            channel.setFrameIndex(last, channel.file(last).frameCount() - 1);
        }
        if (!channel.hasCurrentFrame()) continue;
        if (distance(channel.currentFrameMs(), playMs) > kStepToleranceMs) {
            int f = 0, i = 0;
            if (!channel.peekPrevious(f, i) ||
                distance(channel.frameMs(f, i), playMs) > kStepToleranceMs)
                continue;
        }
        moved_[size_t(c)] = channel.Prev();
    }
    // With no files on any channel there is nothing to step.
    if (!anyFiles) return 0;
    int position = -1;
    for (int c = 0; c < kChannels; ++c) {
        // Only channels that actually moved compete, and the latest frame wins.
        if (!moved_[size_t(c)] || !channels_[size_t(c)].hasCurrentFrame()) continue;
        if (position < 0 ||
            channels_[size_t(c)].currentFrameMs() > channels_[size_t(position)].currentFrameMs())
            position = c;
    }
    if (position >= 0) land(position);
    return 1;
}

// ---- clock ticks ----------------------------------------------------------------------

int CDriveRecInfo::PlayForward(PlayState state, int64_t targetMs) {
    const int64_t playMs = playTimeMs();
    // Once the play time or the target passes the end allowance, a forward play of at least 2x
    // shows the last frames, the view is repainted, and ticking stops.
    if (playMs >= endMs_ + kEndAllowanceMs || targetMs >= endMs_ + kEndAllowanceMs) {
        DL_TRACE("PlayTimer Overflow");
        if (state >= PlayState::Forward2x && isForward(state)) endFlush();
        if (links_.presenter) links_.presenter->repaintAll();
        return 0;
    }
    const int64_t tolerance = forwardTolerance(state);
    // The reference is the clock's play time, unless the target has drifted past the tolerance
    // from it.
    const int64_t referenceMs = this->referenceMs(targetMs, tolerance);
    clearFlags();
    for (int c = 0; c < kChannels; ++c)
        stepChannelForward(c, state, targetMs, tolerance);
    // A channel that moved but still landed beyond tolerance of the reference is skipped for this
    // tick.
    for (int c = 0; c < kChannels; ++c)
        if (moved_[size_t(c)] && !skip_[size_t(c)] &&
            distance(channels_[size_t(c)].currentFrameMs(), referenceMs) > tolerance)
            skip_[size_t(c)] = true;
    // When the first three channels are all skipped, nothing is landed this tick.
    if (skip_[0] && skip_[1] && skip_[2]) return 1;
    int position = -1;
    bool invalid = false;
    for (int c = 0; c < kChannels; ++c) {
        if (!moved_[size_t(c)] || skip_[size_t(c)]) continue;
        const int64_t ms = channels_[size_t(c)].currentFrameMs();
        // A moved channel beyond tolerance plus kInvalidExtraMs means the channels no longer
        // agree, so the tick resyncs on the key channel instead of landing.
        if (distance(ms, referenceMs) > tolerance + kInvalidExtraMs) {
            invalid = true;
            continue;
        }
        if (position < 0 || ms <= channels_[size_t(position)].currentFrameMs()) position = c;
    }
    if (invalid) {
        traceInvalidStep();
        resyncForward(tolerance);
        return 1;
    }
    if (position >= 0)
        land(position);
    else
        blankDistant(targetMs);
    return 1;
}

int64_t CDriveRecInfo::referenceMs(int64_t targetMs, int64_t toleranceMs) const {
    const int64_t playMs = playTimeMs();
    // With tolerance 1950 and play time 2000, a target of 5000 (3000 away) becomes the reference;
    // with play time 4000 (1000 away) the play time is used.
    return distance(targetMs, playMs) > toleranceMs ? targetMs : playMs;
}

// Finds the time of the frame one step forward (+1) or back (-1), crossing into neighbouring files
// and passing over empty ones; nullopt past either end of the channel.
std::optional<int64_t> CDriveRecInfo::neighbourFrameMs(int c, int direction) const {
    const CDriveRecChannel& channel = channels_[size_t(c)];
    int file = channel.currentFile();
    int frame = channel.currentFrameIndex() + direction;
    while (file >= 0 && file < channel.fileCount()) {
        if (frame >= 0 && frame < channel.file(file).frameCount())
            return channel.frameMs(file, frame);
        file += direction;
        if (file >= 0 && file < channel.fileCount())
            frame = direction > 0 ? 0 : channel.file(file).frameCount() - 1;
    }
    return std::nullopt;
}

bool CDriveRecInfo::gapAt(int c, int direction, int64_t toleranceMs) const {
    const std::optional<int64_t> neighbour = neighbourFrameMs(c, direction);
    // A gap means the neighbouring frame lies farther from the current one than the tolerance;
    // with no neighbour there is no gap.
    return neighbour && distance(*neighbour, channels_[size_t(c)].currentFrameMs()) > toleranceMs;
}

void CDriveRecInfo::stepChannelForward(int c, PlayState state, int64_t targetMs,
                                       int64_t tolerance) {
    CDriveRecChannel& channel = channels_[size_t(c)];
    if (!channel.hasCurrentFrame()) return;
    const int64_t referenceMs = this->referenceMs(targetMs, tolerance);
    const int64_t ms = channel.currentFrameMs();
    // Across a hole in the recording the channel waits on its last frame before it until
    // the target reaches the first frame after it, and then steps onto that frame.
    const bool gap = gapAt(c, +1, tolerance);
    // For example, current frame at 10000, next at 20000 and target 15000: the channel waits; once
    // the target reaches 20000 it steps.
    const bool waiting = gap && *neighbourFrameMs(c, +1) > targetMs;
    // A channel off the reference either crosses a gap once the target reaches it, or jumps to its
    // next key frame when the next landing frame falls within tolerance.
    if (distance(ms, referenceMs) > tolerance) {
        if (gap) {
            if (!waiting) moved_[size_t(c)] = channel.Next();
            return;
        }
        int f = 0, i = 0;
        if (channel.peekNextLanding(f, i) &&
            distance(channel.frameMs(f, i), referenceMs) <= tolerance)
            moved_[size_t(c)] = channel.NextKey(targetMs);
        return;
    }
    // A frame already ahead of the target holds this channel back for the tick.
    if (ms > targetMs) {
        skip_[size_t(c)] = true;
        return;
    }
    if (waiting) return;
    // MPEG-4 goes frame by frame up to 2x and by key frames beyond that; JPEG seeks straight to
    // the target.
    if (codingMode_ == CodecKind::Mpeg4)
        moved_[size_t(c)] =
            state <= PlayState::Forward2x ? channel.Next() : channel.NextKey(targetMs);
    else
        moved_[size_t(c)] = channel.SeekForward(targetMs);
}

void CDriveRecInfo::blankDistant(int64_t timeMs) {
    if (!links_.presenter) return;
    const int64_t tolerance = speed(playState()) == 6 ? 2950 : 1950;
    for (int c = 0; c < kChannels; ++c) {
        const CDriveRecChannel& channel = channels_[size_t(c)];
        // A channel is blanked when it has no frame or its frame is more than the tolerance plus
        // kDecodeMarginMs from the given time.
        if (!channel.hasCurrentFrame() ||
            distance(channel.currentFrameMs(), timeMs) > tolerance + kDecodeMarginMs)
            links_.presenter->presentBlank(c);
    }
}

void CDriveRecInfo::resyncForward(int64_t tolerance) {
    CDriveRecChannel& key = channels_[size_t(keyChannel_)];
    // The key channel moves to its next key frame; the clock is moved there and landed only if
    // that frame is more than the tolerance ahead of the play time.
    if (!key.NextKey(0)) return;
    const int64_t ms = key.currentFrameMs();
    if (ms - playTimeMs() <= tolerance) return;
    if (links_.clock) links_.clock->resynchronise(ms);
    land(keyChannel_);
}

void CDriveRecInfo::traceInvalidStep() const {
    DL_TRACE("InvalidStep [skip: ch0:%d, ch1:%d, ch2:%d] [move ch0:%d, ch1:%d, ch2:%d]",
             int(skip_[0]), int(skip_[1]), int(skip_[2]), int(moved_[0]), int(moved_[1]),
             int(moved_[2]));
}

// Channels near the end but not yet on their file's last frame jump to it; the last such channel
// in index order is landed on.
void CDriveRecInfo::endFlush() {
    int position = -1;
    for (int c = 0; c < kChannels; ++c) {
        CDriveRecChannel& channel = channels_[size_t(c)];
        if (!channel.hasCurrentFrame()) continue;
        const CInfoVdxFile& file = channel.file(channel.currentFile());
        const int last = file.frameCount() - 1;
        if (channel.currentFrameIndex() == last ||
            distance(channel.currentFrameMs(), endMs_) > kEndAllowanceMs)
            continue;
        DL_TRACE("more last frames ... ch[%d] Frame[%d].", c + 1, channel.currentFrameIndex());
        // The frames before the last one are decoded (from their key frame) when the last
        // one is shown.
        if (file.codecKind() == CodecKind::Mpeg4) {
            int from = last - 1;
            // Walks back over type 3 frames to find where decoding of the final frames starts;
            // these frames are only traced here.
            while (from > 0 && file.frames()[size_t(from)].frameType == 3)
                --from;
            for (int i = std::max(from, 0); i <= last - 1; ++i)
                DL_TRACE("ch[%d] - dec frame : %d", c, i);
        }
        channel.setFrameIndex(channel.currentFile(), last);
        position = c;
    }
    if (position >= 0) land(position);
}

int CDriveRecInfo::PlayBackward(int64_t targetMs) {
    const int64_t playMs = playTimeMs();
    if (playMs <= beginMs_) {
        DL_TRACE("PlayTimer Underflosw");
        return 0;
    }
    const int64_t referenceMs = this->referenceMs(targetMs, kBackwardToleranceMs);
    clearFlags();
    // Channels that ran past their end (file -1) reopen at their last frame so they can play
    // backward again.
    for (CDriveRecChannel& channel : channels_)
        if (channel.currentFile() < 0 && channel.fileCount() > 0) {
            const int last = channel.fileCount() - 1;
            channel.OpenFile(last);
            channel.setFrameIndex(last, channel.file(last).frameCount() - 1);
        }
    for (int c = 0; c < kChannels; ++c)
        stepChannelBackward(c, targetMs);
    // When the first three channels are all skipped, nothing is landed this tick.
    if (skip_[0] && skip_[1] && skip_[2]) return 1;
    int position = -1;
    bool invalid = false;
    for (int c = 0; c < kChannels; ++c) {
        if (!moved_[size_t(c)] || skip_[size_t(c)]) continue;
        const int64_t ms = channels_[size_t(c)].currentFrameMs();
        // Backward ticks use one fixed tolerance with no extra margin before a tick counts as
        // invalid.
        if (distance(ms, referenceMs) > kBackwardToleranceMs) {
            invalid = true;
            continue;
        }
        // The latest frame among the moved channels is landed on.
        if (position < 0 || ms > channels_[size_t(position)].currentFrameMs()) position = c;
    }
    if (invalid) {
        traceInvalidStep();
        resyncBackward();
        return 1;
    }
    if (position >= 0)
        land(position);
    else
        blankDistant(targetMs);
    return 1;
}

void CDriveRecInfo::stepChannelBackward(int c, int64_t targetMs) {
    CDriveRecChannel& channel = channels_[size_t(c)];
    if (!channel.hasCurrentFrame()) return;
    const int64_t referenceMs = this->referenceMs(targetMs, kBackwardToleranceMs);
    int64_t candidateMs = channel.currentFrameMs();
    // A channel far from the reference steps only if its previous frame is within tolerance;
    // otherwise it stays.
    if (distance(candidateMs, referenceMs) > kBackwardToleranceMs) {
        int f = 0, i = 0;
        if (!channel.peekPrevious(f, i)) return;
        candidateMs = channel.frameMs(f, i);
        if (distance(candidateMs, referenceMs) > kBackwardToleranceMs) return;
    }
    // A frame already before the target holds this channel back for the tick.
    if (candidateMs < targetMs) {
        skip_[size_t(c)] = true;
        return;
    }
    // Across a hole in the recording the channel waits on its first frame after it until
    // the target reaches the last frame before it.
    if (gapAt(c, -1, kBackwardToleranceMs) && *neighbourFrameMs(c, -1) < targetMs) return;
    // MPEG-4 steps back by key frames; JPEG seeks back to the target.
    moved_[size_t(c)] =
        codingMode_ == CodecKind::Mpeg4 ? channel.PrevKey() : channel.SeekBackward(targetMs);
}

void CDriveRecInfo::resyncBackward() {
    CDriveRecChannel& key = channels_[size_t(keyChannel_)];
    // The key channel moves to its previous key frame; the clock is moved there and landed only if
    // that frame is more than the backward tolerance from the play time.
    if (!key.PrevKey() || !key.hasCurrentFrame()) return;
    const int64_t ms = key.currentFrameMs();
    if (distance(ms, playTimeMs()) <= kBackwardToleranceMs) return;
    if (links_.clock) links_.clock->resynchronise(ms);
    land(keyChannel_);
}

}  // namespace dl
