// Pictures and sound in step, as a user would see and hear them: the session plays a
// three-channel event and a normal group with a file boundary and a 5 s gap, forward and
// backward at three speeds; after every tick each pane's picture is read back (its stamp)
// and the sound handed to the sink is placed by its time code.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "samplecard/SoundTimeCode.h"

namespace dl {
namespace {

using test::SessionFixture;

struct SyncCase {
    const char* name;
    CatalogueList list;
    int row;
    PlayState state;
};

// Whether the channel has a frame in [fromMs, toMs].
bool hasFrameWithin(const CDriveRecChannel& channel, int64_t fromMs, int64_t toMs) {
    for (int f = 0; f < channel.fileCount(); ++f)
        for (int i = 0; i < channel.file(f).frameCount(); ++i) {
            const int64_t ms = channel.frameMs(f, i);
            if (ms >= fromMs && ms <= toMs) return true;
        }
    return false;
}

// Where the frame shown for the play time may lie around it: forward within one frame,
// backward on the key frame at or before it (reverse play lands on key frames).
struct Window {
    int64_t beforeMs;
    int64_t afterMs;
};

Window windowOf(PlayState state, int64_t tickStepMs) {
    if (isForward(state)) return {test::kFrameMs, test::kFrameMs};
    return {test::kKeyFrameMs + tickStepMs, tickStepMs};
}

class SessionSync : public testing::TestWithParam<SyncCase> {};

TEST_P(SessionSync, PanesShowThePlayTimesFramesAndTheSinkItsSound) {
    const SyncCase& c = GetParam();
    SessionFixture f;
    ASSERT_EQ(f.load(c.list, {c.row}), LoadResult::Loaded);
    CDriveRecInfo& drive = f.drive();
    const bool forward = isForward(c.state);
    if (!forward) {
        drive.gotoMillis(drive.endMs());
        f.settle();
    }
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    const int lastFile = key.fileCount() - 1;
    const int64_t endFrameMs =
        forward ? key.frameMs(lastFile, key.file(lastFile).frameCount() - 1) : key.frameMs(0, 0);
    f.session.clock().playAt(c.state);
    const int64_t soundStartMs = f.session.clock().clockMs();
    const int64_t step = std::llabs(CMgrPlayControl::scaledElapsed(c.state, f.kTickMs));
    const Window window = windowOf(c.state, step);
    bool reachedEnd = false;
    int64_t previousClockMs = soundStartMs;
    for (int tick = 0; tick < 20000 && f.session.clock().videoTimerRunning(); ++tick) {
        f.tick();
        const int64_t clockMs = f.session.playTimeMs();
        if (!f.session.clock().videoTimerRunning()) break;
        // The clock runs at its speed, through the gap too.
        ASSERT_EQ(std::llabs(clockMs - previousClockMs), step) << "tick " << tick;
        previousClockMs = clockMs;
        for (int channel = 0; channel < 3; ++channel) {
            const test::ShownPane& pane = f.panes.panes[size_t(channel)];
            const CDriveRecChannel& track = drive.channel(channel);
            const bool frameDue =
                hasFrameWithin(track, clockMs - window.beforeMs, clockMs + window.afterMs);
            if (!pane.picture) {
                EXPECT_FALSE(frameDue && forward && hasFrameWithin(track, clockMs - step, clockMs))
                    << c.name << " ch" << channel << " blank at " << clockMs;
                continue;
            }
            ASSERT_TRUE(pane.stamp) << "ch" << channel << " unreadable at " << clockMs;
            EXPECT_EQ(pane.stamp->channel, channel);
            const int64_t shownMs = pane.stamp->timeNear(clockMs);
            // The pane shows the frame its channel stands on...
            EXPECT_EQ(shownMs, track.currentFrameMs()) << "ch" << channel << " at " << clockMs;
            // ... and that is the frame of the play time, or in a gap or past an end the last
            // one, kept within the panes' tolerance.
            const int64_t ahead = shownMs - clockMs;
            if (frameDue)
                EXPECT_TRUE(ahead >= -window.beforeMs && ahead <= window.afterMs)
                    << c.name << " ch" << channel << " shows " << shownMs << " at " << clockMs;
            else
                EXPECT_LE(std::llabs(ahead), 2050) << "ch" << channel << " at " << clockMs;
            if (channel == drive.keyChannel() && shownMs == endFrameMs) reachedEnd = true;
        }
    }
    EXPECT_EQ(f.session.clock().playState(), CMgrPlayControl::kStopped);
    EXPECT_TRUE(reachedEnd) << "the key channel's " << (forward ? "last" : "first")
                            << " frame was never shown";

    const std::vector<int16_t> sound = f.driveSound().written();
    if (c.state != CMgrPlayControl::kPlay) {
        EXPECT_TRUE(sound.empty()) << "sound plays only at normal speed";
        return;
    }
    // Each whole second of the recording is heard at that second of play time.
    const std::vector<samplecard::TimeCodeClick> clicks = samplecard::findTimeCodeClicks(sound);
    const int64_t recordedSeconds = (drive.endMs() - drive.beginMs()) / 1000;
    EXPECT_GE(int64_t(clicks.size()), recordedSeconds - 6) << "clicks heard";
    for (const samplecard::TimeCodeClick& click : clicks) {
        const int64_t playedAtMs = soundStartMs + int64_t(click.sample) / 8;
        if (click.sample + 8000 > sound.size()) continue;  // its tone was cut off by the end
        EXPECT_GE(click.secondModulo10, 0) << "at " << playedAtMs;
        EXPECT_LE(std::llabs(playedAtMs - click.secondNear(playedAtMs)), 100)
            << "a click heard at play time " << playedAtMs;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionSync,
    testing::Values(
        SyncCase{"EventSlow", CatalogueList::Event, test::kThreeChannelEvent,
                 PlayState::ForwardHalf},
        SyncCase{"EventNormal", CatalogueList::Event, test::kThreeChannelEvent, PlayState::Forward},
        SyncCase{"EventFast", CatalogueList::Event, test::kThreeChannelEvent, PlayState::Forward2x},
        SyncCase{"EventBackSlow", CatalogueList::Event, test::kThreeChannelEvent,
                 PlayState::BackwardHalf},
        SyncCase{"EventBack", CatalogueList::Event, test::kThreeChannelEvent, PlayState::Backward},
        SyncCase{"EventBackFast", CatalogueList::Event, test::kThreeChannelEvent,
                 PlayState::Backward2x},
        SyncCase{"GroupSlow", CatalogueList::Normal, test::kGappedGroup, PlayState::ForwardHalf},
        SyncCase{"GroupNormal", CatalogueList::Normal, test::kGappedGroup, PlayState::Forward},
        SyncCase{"GroupFast", CatalogueList::Normal, test::kGappedGroup, PlayState::Forward2x},
        SyncCase{"GroupBackSlow", CatalogueList::Normal, test::kGappedGroup,
                 PlayState::BackwardHalf},
        SyncCase{"GroupBack", CatalogueList::Normal, test::kGappedGroup, PlayState::Backward},
        SyncCase{"GroupBackFast", CatalogueList::Normal, test::kGappedGroup,
                 PlayState::Backward2x}),
    [](const testing::TestParamInfo<SyncCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
