/*
 * Tests playback on a loaded drive: where gotoMillis lands a channel, when stepping reports the
 * end, how PlayForward and PlayBackward move channels, when audio drifting from the clock is
 * silenced, and how stills are named and written. LoadedFixture builds channels from rows and a
 * clock whose positions list collects the frames the drive reports.
 */
#include <gtest/gtest.h>

#include "DriveFixture.h"
#include "export/StillConversionWorker.h"
#include "export/loaded/StillStretch.h"
#include "platform/Trace.h"

namespace dl {
namespace {

using test::ChannelPlan;
using test::LoadedFixture;

// Sets the time zone to UTC for every test in the program, so time conversions do not depend on
// the machine's zone.
const testing::Environment* const kZone =
    testing::AddGlobalTestEnvironment(new test::TimeZoneEnvironment("UTC"));

// ---- GotoTime -------------------------------------------------------------------------

struct GotoCase {
    const char* name;
    uint8_t codecKind;
    int64_t targetOffsetMs;
    int64_t landingOffsetMs;  // -1: the channel cannot be placed
};

class GotoTimeLanding : public testing::TestWithParam<GotoCase> {};

TEST_P(GotoTimeLanding, LandsOnTheRuleFrame) {
    const GotoCase& c = GetParam();
    // Channel 0 spans 0..2900 ms; channel 1 ends at 1800 ms (key frames at 0 and 1000).
    LoadedFixture f({{0, 30, 10, 10, c.codecKind}, {1, 19, 10, 10, c.codecKind}});
    TraceCapture trace;
    f.drive.gotoMillis(f.drive.beginMs() + c.targetOffsetMs);
    const int64_t begin = f.drive.beginMs();
    if (c.landingOffsetMs < 0) {
        EXPECT_EQ(f.drive.channel(1).currentFile(), -1);
        EXPECT_TRUE(trace.contains("ch1 - Can't goto"));
    } else {
        ASSERT_TRUE(f.drive.channel(1).hasCurrentFrame());
        EXPECT_EQ(f.frameMs(1) - begin, c.landingOffsetMs);
    }
}

// A key 400 ms ahead of the target is taken, but one 600 ms ahead loses to the earlier key; a JPEG
// channel takes the first frame at or after the target. Up to 1000 ms past the channel's end the
// last key or frame is taken; at 1100 ms past, the channel gets no file.
INSTANTIATE_TEST_SUITE_P(Rows, GotoTimeLanding,
                         testing::Values(GotoCase{"KeyFrame400msAhead", 2, 600, 1000},
                                         GotoCase{"KeyFrame600msAheadTakesEarlierKey", 2, 400, 0},
                                         GotoCase{"JpegFirstFrameAtOrAfter", 1, 1450, 1500},
                                         GotoCase{"PastTheEndWithin1000msTakesLastKey", 2, 2800,
                                                  1000},
                                         GotoCase{"JpegPastTheEndTakesLastFrame", 1, 2750, 1800},
                                         GotoCase{"PastTheEndBy1100msIsBlank", 2, 2900, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- single steps ---------------------------------------------------------------------

TEST(StepNext, EventDriveOnEveryLastFrameReportsLastFrame) {
    // Both channels are on their last frame while the clock is far from the end, and StepNext
    // still returns 0.
    LoadedFixture f({{0, 10}, {1, 10}});
    for (int c = 0; c < 2; ++c)
        f.drive.channel(c).setFrameIndex(0, 9);
    f.clock.playMs = f.drive.beginMs();  // well before the end
    TraceCapture trace;
    EXPECT_EQ(f.drive.StepNext(), 0);
    EXPECT_TRUE(trace.contains("Last Frame"));
}

struct EndCase {
    int64_t pastEndMs;
    int expected;
};

class DriveEnd : public testing::TestWithParam<EndCase> {};

// Both calls return 1 at 999 ms past endMs and 0 only at 1000 ms past.
TEST_P(DriveEnd, StopsOnlyAtEndPlus1000) {
    LoadedFixture f({{0, 30}});
    f.drive.setDriveKind(RecordingKind::Normal);
    f.drive.gotoMillis(f.drive.beginMs() + 2000);
    f.clock.playMs = f.drive.endMs() + GetParam().pastEndMs;
    EXPECT_EQ(f.drive.StepNext(), GetParam().expected);
    f.clock.playMs = f.drive.endMs() + GetParam().pastEndMs;
    EXPECT_EQ(f.drive.PlayForward(PlayState::Forward, f.clock.playMs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, DriveEnd, testing::Values(EndCase{1000, 0}, EndCase{999, 1}));

// ---- clock ticks ----------------------------------------------------------------------

TEST(PlayForward, Speed6StepsAChannel4000msBehindToTheFirstKeyAfterTheTarget) {
    LoadedFixture f({{0, 100}, {1, 100}});
    f.drive.gotoMillis(f.drive.beginMs() + 5000);
    f.drive.channel(1).setFrameIndex(0, 10);  // 4000 ms behind the play time
    const int64_t target = f.drive.beginMs() + 5400;
    // The channel jumps straight to the first key after the 5400 ms target, which is at 6000 ms.
    f.drive.PlayForward(PlayState::Forward8x, target);
    EXPECT_TRUE(f.drive.movedFlags()[1]);
    EXPECT_EQ(f.frameMs(1), f.drive.beginMs() + 6000);
}

TEST(PlayForward, AllChannelsAheadSkipsWithoutAPosition) {
    LoadedFixture f({{0, 30}, {1, 30}, {2, 30}});
    f.drive.gotoMillis(f.drive.beginMs() + 1000);
    f.clock.positions.clear();
    // Every channel already sits at 1000 ms, past the 900 ms target, so all are flagged to skip
    // and the call returns 1.
    EXPECT_EQ(f.drive.PlayForward(PlayState::Forward, f.drive.beginMs() + 900), 1);
    EXPECT_EQ(f.drive.skipFlags(), (std::array<bool, 3>{true, true, true}));
    EXPECT_TRUE(f.clock.positions.empty());
}

// Channels 0 and 2 have frames at the same times; the speed of the last reported position shows
// which channel won the tie in each direction.
TEST(Stepping, TiesTakeTheLaterChannelForwardAndTheEarlierBackward) {
    LoadedFixture f({{0, 30}, {2, 30}});
    f.drive.gotoMillis(f.drive.beginMs() + 1000);
    f.drive.PlayForward(PlayState::Forward, f.drive.beginMs() + 1100);
    ASSERT_FALSE(f.clock.positions.empty());
    EXPECT_EQ(f.clock.positions.back().speed, 200);
    f.drive.PlayBackward(f.drive.beginMs() + 1050);
    EXPECT_EQ(f.clock.positions.back().speed, 0);
}

TEST(PlayBackward, ReverseLandsOnlyOnKeyFrames) {
    LoadedFixture f({{0, 50}, {1, 50}});
    f.drive.gotoMillis(f.drive.endMs());
    int64_t clock = f.clock.playMs;
    f.clock.positions.clear();
    // Moves the clock back 25 ms per call while PlayBackward returns 1; the bound 5000 ms before
    // beginMs ends the loop if it never stops.
    while (f.drive.PlayBackward(clock -= 25) == 1 && clock > f.drive.beginMs() - 5000) {
    }
    ASSERT_FALSE(f.clock.positions.empty());
    for (const FRAMEINFOVIDEO& frame : f.clock.positions)
        EXPECT_EQ(frame.frameType, 2);
    EXPECT_EQ(f.clock.playMs, f.drive.beginMs());
}

// ---- audio and stills -----------------------------------------------------------------

struct AudioCase {
    int64_t behindMs;
    bool plays;
    bool late;
};

class AudioGap : public testing::TestWithParam<AudioCase> {};

TEST_P(AudioGap, LateBy1000msReseeks) {
    LoadedFixture f({{0, 100}}, 100);
    f.drive.seekAudioMs(f.drive.beginMs() + 2000, 0);
    // Up to 999 ms apart in either direction the block plays; at 1000 ms it is silenced, with the
    // "Audio late Gap" trace only when the audio is behind the clock.
    f.clock.playMs = f.drive.beginMs() + 2000 + GetParam().behindMs;
    TraceCapture trace;
    const AudioBlock block = f.drive.GetAudioBlock(0);
    EXPECT_EQ(block.samples != nullptr, GetParam().plays);
    EXPECT_EQ(trace.contains("Audio late Gap"), GetParam().late);
}

INSTANTIATE_TEST_SUITE_P(Rows, AudioGap,
                         testing::Values(AudioCase{999, true, false}, AudioCase{1000, false, true},
                                         AudioCase{-999, true, false},
                                         AudioCase{-1000, false, false}));

TEST(SeekAudio, Year3001StaysSilent) {
    LoadedFixture f({{0, 30}}, 30);
    SYSTEMTIME far = f.drive.beginTime();
    far.wYear = 3001;
    f.drive.SeekAudio(far, 0);
    EXPECT_EQ(f.drive.audio().currentFile(), -1);
    EXPECT_EQ(f.drive.GetAudioBlock(0).samples, nullptr);
}

TEST(MakeStill, NameCarriesHundredthsAndTheChannelTag) {
    SYSTEMTIME t{2012, 5, 2, 1, 12, 34, 56, 789};
    // The 789 ms show as hundredths 78, with the rest dropped.
    EXPECT_EQ(stillFileName("/out", t, 2), "/out/2012.05.01. 12.34.56.78_rear.jpg");
    EXPECT_EQ(stillFileName("/out", t, 0), "/out/2012.05.01. 12.34.56.78_cam1.jpg");
}

TEST(MakeStill, JpegChannelWritesTheStoredFrame) {
    LoadedFixture f({{0, 10, 10, 1, 1}});
    f.drive.gotoMillis(f.drive.beginMs() + 500);
    const std::string path = MakeStill(f.drive, 0, f.dir.path());
    ASSERT_FALSE(path.empty());
    // The file starts with the JPEG start-of-image marker; channel 1, which the fixture lacks,
    // gives an empty path.
    EXPECT_EQ(test::readFile(path).substr(0, 2), "\xFF\xD8");
    EXPECT_TRUE(MakeStill(f.drive, 1, f.dir.path()).empty());
}

}  // namespace
}  // namespace dl
