/*
 * Checks the play clock CMgrPlayControl against a catalogue holding one event drive, with time
 * taken from a VirtualTimeSource that only moves when a test advances it. ClockFixture loads the
 * drive, attaches every drive to the clock and hooks up a CountingListener, so each test can give
 * commands such as Play, FastForward, Next or SetPosition, call tick() or logTick(), and then read
 * play states, play times and listener counts. The clock's static tables (scaledElapsed,
 * videoInterval, logInterval, playPaceOf) are checked row by row with no drive at all.
 */
#include <gtest/gtest.h>

#include "DriveFixture.h"
#include "playback/CMgrPlayControl.h"
#include "playback/LoadedDrives.h"

namespace dl {
namespace {

using test::ChannelPlan;

// Registered at static initialisation so its SetUp sets UTC before any test runs; fixture times
// then map to the same milliseconds on every machine.
const testing::Environment* const kZone =
    testing::AddGlobalTestEnvironment(new test::TimeZoneEnvironment("UTC"));

// Keeps every frame handed to positionChanged and counts mapFollow and playStopped calls, so tests
// can read the last shown frame and how often the map or the stop was signalled.
struct CountingListener : PositionListener {
    void positionChanged(const FRAMEINFOVIDEO& data, double, double, double) override {
        shown.push_back(data);
    }
    void mapFollow() override { ++mapPosts; }
    void playStopped() override { ++stops; }
    std::vector<FRAMEINFOVIDEO> shown;
    int mapPosts = 0;
    int stops = 0;
};

// A catalogue with one event drive from the fixture card, current, on the play clock.
struct ClockFixture {
    test::TempDir dir;
    LoadedDrives drives;
    VirtualTimeSource time;
    // Declared after drives and time, so both are constructed before the clock receives them.
    CMgrPlayControl clock{drives, time};
    CountingListener listener;

    // By default there are two channels of 30 frames at the plan's default 10 per second, so the
    // drive spans about 3 s.
    explicit ClockFixture(const std::vector<ChannelPlan>& plans = {{0, 30}, {1, 30}},
                          int audioBlocks = 0) {
        // One drive slot must exist before drive(0) is loaded; the clock and listener are hooked
        // up before drive 0 is made current.
        drives.recreate(1);
        SharedLoadStatus status{LoadStatus::Running};
        loadEventDrive(*drives.drive(0), test::writeEventEntry(dir.path(), plans, audioBlocks),
                       status);
        drives.setLoadedKind(LoadedKind::Event);
        drives.attachAll(&clock, nullptr);
        clock.setListener(&listener);
        drives.SetCurDriveInfo(0);
    }
    CDriveRecInfo& drive() { return *drives.drive(0); }
};

// Play from rest gives state 3, Play again gives 2 and a third Play gives 3 again.
TEST(PlayCommands, PlayTwiceIsHalfSpeedAndThriceNormal) {
    ClockFixture f;
    f.clock.Play();
    EXPECT_EQ(int(f.clock.playState()), 3);
    f.clock.Play();
    EXPECT_EQ(int(f.clock.playState()), 2);
    f.clock.Play();
    EXPECT_EQ(int(f.clock.playState()), 3);
}

// From rest, FastForward steps through 4, 5, 6 and 7 and then wraps to 4; two Backs after that
// leave state 8.
TEST(PlayCommands, FastForwardCyclesFromRest) {
    ClockFixture f;
    std::vector<int> states;
    for (int i = 0; i < 5; ++i) {
        f.clock.FastForward();
        states.push_back(int(f.clock.playState()));
    }
    EXPECT_EQ(states, (std::vector<int>{4, 5, 6, 7, 4}));
    f.clock.Back();
    f.clock.Back();
    EXPECT_EQ(int(f.clock.playState()), 8);
}

struct ScaleCase {
    int state;
    int64_t elapsedMs;
    int64_t expectedMs;
};

class ClockScale : public testing::TestWithParam<ScaleCase> {};

// The rows show the factor for each state: 25 ms gives 400 at state 7 (×16) and −400 at state 13;
// states 2 and 8 halve, with 12.5 cut to 12 and −12; state 1 gives 0.
TEST_P(ClockScale, FactorOfTheState) {
    EXPECT_EQ(CMgrPlayControl::scaledElapsed(PlayState(GetParam().state), GetParam().elapsedMs),
              GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClockScale,
                         testing::Values(ScaleCase{8, 25, -12}, ScaleCase{2, 25, 12},
                                         ScaleCase{3, 25, 25}, ScaleCase{7, 25, 400},
                                         ScaleCase{13, 25, -400}, ScaleCase{1, 25, 0}));

// The video interval depends on the codec as well as the state: 12 ms for MPEG-4 and 33 ms for
// JPEG at state 4.
TEST(PlayIntervals, TableByCodingMode) {
    EXPECT_EQ(CMgrPlayControl::videoInterval(PlayState(4), CodecKind::Mpeg4), 12);
    EXPECT_EQ(CMgrPlayControl::videoInterval(PlayState(4), CodecKind::Jpeg), 33);
    EXPECT_EQ(CMgrPlayControl::videoInterval(PlayState(8), CodecKind::Mpeg4), 1000);
    EXPECT_EQ(CMgrPlayControl::logInterval(PlayState::Forward2x), 500);
}

// Every state of the clock against the filters its pictures get: fields blended at states
// 3, 4, 7 and 13, deblocking left to the setting at 3, 7 and 13.
TEST(PlayPace, PictureFiltersFollowTheState) {
    // The optional from playStateOf is dereferenced directly, so every number from 1 to 13 must
    // name a state.
    for (int number = 1; number <= 13; ++number) {
        const PlayPace pace = playPaceOf(*playStateOf(number));
        const bool blend = number == 3 || number == 4 || number == 7 || number == 13;
        const bool deblockBySetting = number == 3 || number == 7 || number == 13;
        EXPECT_EQ(pace, (PlayPace{blend, deblockBySetting})) << "state " << number;
    }
}

TEST(PlayTick, AdvancesByMeasuredTimeAndStopsAtTheEnd) {
    ClockFixture f;
    const int64_t begin = f.drive().beginMs();
    f.clock.Play();
    // One 60 ms step checks that the clock moves by the measured time and not by one fixed
    // interval per tick.
    f.time.advance(60);  // a late tick still moves the clock by the time that passed
    f.clock.tick();
    EXPECT_EQ(f.clock.clockMs(), begin + 60);
    // The cap of 200 ticks × 25 ms = 5 s is longer than the drive's span, so the loop ends when
    // the video timer stops at the end.
    for (int i = 0; i < 200 && f.clock.videoTimerRunning(); ++i) {
        f.time.advance(25);
        f.clock.tick();
    }
    EXPECT_EQ(int(f.clock.playState()), 1);
    EXPECT_EQ(f.listener.stops, 1);
    EXPECT_EQ(f.clock.playTimeMs(), f.drive().endMs());
}

// Next while playing only pauses and leaves the play time where it was; Next while paused steps by
// one frame, 100 ms at 10 frames per second, and Previous steps back.
TEST(StepCommands, NextWhilePlayingPausesAndWhilePausedSteps) {
    ClockFixture f;
    const int64_t before = f.clock.playTimeMs();
    f.clock.Play();
    f.clock.Next();
    EXPECT_EQ(int(f.clock.playState()), 1);
    EXPECT_FALSE(f.clock.videoTimerRunning());
    EXPECT_EQ(f.clock.playTimeMs(), before);
    f.clock.Next();
    EXPECT_EQ(f.clock.playTimeMs(), before + 100);
    f.clock.Previous();
    EXPECT_EQ(f.clock.playTimeMs(), before);
}

struct FeedCase {
    int64_t awayMs;
    bool fromKeyFrame;
};

class KeyFrameFeed : public testing::TestWithParam<FeedCase> {};

// The given frame carries speed 77 as a marker. Key channel 0 writes speed 0 (channel × 100), so
// the listener's last frame shows where the displayed frame came from at 1400 ms and at 1600 ms
// from the start.
TEST_P(KeyFrameFeed, DisplaysComeFromTheKeyChannelWithin1500ms) {
    ClockFixture f;
    const FRAMEINFOVIDEO key = *f.drive().channel(0).currentFrame();
    FRAMEINFOVIDEO given = key;
    given.speed = 77;
    given.time = samplecard::localTimeAt(test::fixtureStartMs() + GetParam().awayMs);
    f.clock.SetPosition(given, true, 0);
    EXPECT_EQ(f.listener.shown.back().speed, GetParam().fromKeyFrame ? key.speed : 77);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyFrameFeed,
                         testing::Values(FeedCase{1400, true}, FeedCase{1600, false}));

TEST(MapFollow, PostsOnlyAtNormalSpeedsOnAChangedPosition) {
    ClockFixture f;
    FRAMEINFOVIDEO frame;
    frame.time = f.drive().beginTime();
    frame.gpsValid = 1;
    int latitude = 1;
    for (int state : {2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) {
        f.clock.setPlayState(PlayState(state));
        const int before = f.listener.mapPosts;
        // A new latitude on every pass makes each first SetPosition a changed position; the second
        // call repeats it.
        frame.latDegrees = uint16_t(++latitude);
        f.clock.SetPosition(frame, false, 0);
        const bool posted = f.listener.mapPosts > before;
        EXPECT_EQ(posted, state == 2 || state == 3 || state == 8 || state == 9) << state;
        f.clock.SetPosition(frame, false, 0);  // the same place again
        EXPECT_EQ(f.listener.mapPosts, before + int(posted)) << state;
    }
}

// Stands in for a log catalogue of five records and keeps the selected index in current.
struct LogCatalogue : LoadedDrives {
    int logRecordCount() const override { return 5; }
    int currentLogRecord() const override { return current; }
    void selectLogRecord(int index) override { current = index; }
    int current = 0;
};

// Has no drives and never advances time: logTick is called directly until the log timer stops. The
// index goes 1 to 4 and the last tick leaves it at 4 and returns to state 1.
TEST(LogTimer, FiveRecordsAtState4AdvanceAndStopAfterTheLast) {
    LogCatalogue logs;
    logs.setLoadedKind(LoadedKind::Log);
    VirtualTimeSource time;
    CMgrPlayControl clock(logs, time);
    clock.FastForward();
    ASSERT_EQ(CMgrPlayControl::logInterval(clock.playState()), 500);
    std::vector<int> seen;
    while (clock.logTimerRunning()) {
        clock.logTick();
        seen.push_back(logs.current);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_EQ(int(clock.playState()), 1);
}

TEST(GpsPosition, RoundTripsDecimalDegrees) {
    LoadedDrives none;
    VirtualTimeSource time;
    CMgrPlayControl clock(none, time);
    EXPECT_EQ(clock.GetGpsPosition().kind, 0);
    clock.SetGpsPosition(true, 37.5665, -126.978, 10.2, 3, 4);
    const PlayMapPoint point = clock.GetGpsPosition();
    EXPECT_EQ(point.kind, 2);
    EXPECT_NEAR(point.latitude, 37.5665, 1e-5);
    EXPECT_NEAR(point.longitude, -126.978, 1e-5);
    EXPECT_EQ(clock.position().aux16A, 10);
}

// The low halves carry 1 and 20, and channel 1 ends on frame 20; at 10 frames per second frame 20
// lies 2000 ms after the drive's begin.
TEST(GotoVideo, NormalArgumentsArePacked) {
    ClockFixture f;
    f.drives.setLoadedKind(LoadedKind::Normal);
    f.clock.GotoVideo((0 << 16) | 1, (0 << 16) | 20);
    EXPECT_EQ(f.drive().channel(1).currentFrameIndex(), 20);
    EXPECT_EQ(f.clock.playTimeMs(), f.drive().beginMs() + 2000);
}

// Sound plays at normal speed only: normal play starts it, every other state and every stop
// of the video timer stop it (the session's sound feeder follows these calls).
TEST(Sound, StartsAtNormalPlayAndStopsWithTheVideoTimer) {
    // Counts the start and stop calls the clock makes on its sound control.
    struct CountingSound : SoundControl {
        void startSound() override { ++starts; }
        void stopSound() override { ++stops; }
        int starts = 0;
        int stops = 0;
    };
    ClockFixture f;
    CountingSound sound;
    f.clock.setSound(&sound);
    f.clock.FastForward();
    EXPECT_EQ(sound.starts, 0);
    f.clock.Play();
    EXPECT_EQ(sound.starts, 1);
    // Stops are counted from here, since FastForward may already have called stopSound.
    const int stopsWhilePlaying = sound.stops;
    f.clock.Pause();
    EXPECT_GT(sound.stops, stopsWhilePlaying);
    f.clock.Back();
    EXPECT_EQ(sound.starts, 1);
    // sound is declared after f and so is destroyed before the clock; detaching it here clears the
    // clock's sound pointer first.
    f.clock.setSound(nullptr);
}

}  // namespace
}  // namespace dl
