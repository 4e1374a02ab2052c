// Skip parked stretches, as the viewer session plays a normal group on its clock: a minute of
// driving, an hour parked, a minute of driving (the front camera, with the logs covering it).
// Played forward at normal speed, the parked hour goes by in a sixteenth of its length and
// is marked on the seek bar, while the driving plays at normal speed.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

constexpr int kParkedSeconds = 3600;
constexpr int64_t kDrivingMs = 60000;

// The parked card, written once per test binary.
const std::string& parkedCard() {
    static test::TempDir dir;
    static const bool written = [] {
        test::setTimeZone("UTC");
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 2;
        samplecard::makeParkedCard(dir.path(), kParkedSeconds, options);
        return true;
    }();
    (void)written;
    return dir.path();
}

class ParkedSkip : public testing::Test {
  protected:
    ParkedSkip() : fixture(parkedCard()) {}

    void SetUp() override {
        ASSERT_EQ(fixture.load(CatalogueList::Normal, {0}), LoadResult::Loaded);
        ASSERT_EQ(fixture.session.drives().driveCount(), 1);
        startMs = fixture.drive().beginMs();
    }

    void setSkip(bool skip, int speed = 16) {
        fixture.app.settings.skipParked = skip;
        fixture.app.settings.skipParkedSpeed = speed;
        fixture.session.parkedSkipChanged();
    }

    // Plays at normal speed from the position until the clock reaches untilMs (or play
    // stops); the time source's milliseconds it took.
    int64_t playUntil(int64_t untilMs) {
        ViewerSession& session = fixture.session;
        if (!session.clock().videoTimerRunning()) session.Play();
        const int64_t started = fixture.time.nowMs();
        while (session.clock().videoTimerRunning() && session.playTimeMs() < untilMs) {
            fixture.time.advance(test::SessionFixture::kTickMs);
            session.tick();
            session.settlePictures();
        }
        return fixture.time.nowMs() - started;
    }

    test::SessionFixture fixture;
    int64_t startMs = 0;
};

TEST_F(ParkedSkip, TheLogsShowTheParkedHourBetweenTheDriving) {
    const DriveTimeline line = fixture.session.timeline();
    ASSERT_EQ(line.parked.size(), 1u);
    const TimeSpan parked = line.parked.front();
    EXPECT_NEAR(double(parked.beginMs - startMs), double(kDrivingMs + kParkedMarginMs), 1000);
    EXPECT_NEAR(double(parked.lengthMs()), kParkedSeconds * 1000.0 - 2 * kParkedMarginMs, 2000);
    const TimeSpan withMargins{parked.beginMs - kParkedMarginMs - 1000,
                               parked.endMs + kParkedMarginMs + 1000};
    int standingOutside = 0, standingInside = 0;
    for (const MotionSample& sample : line.motion) {
        if (sample.speedKmh > 1) continue;
        if (parked.contains(sample.timeMs)) ++standingInside;
        if (!withMargins.contains(sample.timeMs)) ++standingOutside;
    }
    EXPECT_EQ(standingOutside, 0) << "the car moves before and after the stretch";
    EXPECT_GT(standingInside, kParkedSeconds - 10) << "and stands within it";
    EXPECT_TRUE(line.skipped.empty()) << "nothing played yet";
}

TEST_F(ParkedSkip, TheParkedHourPlaysInASixteenthAndTheDrivingAtNormalSpeed) {
    setSkip(true);
    const TimeSpan parked = fixture.session.timeline().parked.front();
    const int64_t driving = playUntil(parked.beginMs);
    EXPECT_NEAR(double(driving), double(parked.beginMs - startMs), 100) << "driving at 1x";
    EXPECT_FALSE(fixture.session.clock().skipping());

    const int64_t throughParked = playUntil(parked.endMs);
    EXPECT_LT(throughParked, parked.lengthMs() / 10);
    EXPECT_NEAR(double(throughParked), double(parked.lengthMs()) / 16, 100);
    EXPECT_EQ(fixture.session.clock().playState(), PlayState::Forward) << "the user's state";

    const int64_t after = fixture.session.playTimeMs();
    const int64_t tenSeconds = playUntil(after + 10000);
    EXPECT_NEAR(double(tenSeconds), 10000, 100) << "driving again at 1x";
    EXPECT_FALSE(fixture.session.clock().skipping());
    const DriveTimeline line = fixture.session.timeline();
    ASSERT_EQ(line.skipped.size(), 1u) << "the seek bar marks the stretch played through";
    EXPECT_NEAR(double(line.skipped.front().beginMs), double(parked.beginMs),
                double(test::SessionFixture::kTickMs));
    EXPECT_EQ(line.skipped.front().endMs, parked.endMs);
    // The pictures of the stretch went by: the front camera stands after it.
    const CDriveRecChannel& front = fixture.drive().channel(0);
    ASSERT_TRUE(front.hasCurrentFrame());
    EXPECT_NEAR(double(front.currentFrameMs()), double(fixture.session.playTimeMs()), 1950);
}

struct SkipCase {
    const char* name;
    bool skip;
    int speed;
    PlayState state;
    int64_t factor;  // how much faster than the time source the stretch goes by
    bool skipping;
};

class ParkedSkipSpeeds : public ParkedSkip, public testing::WithParamInterface<SkipCase> {};

TEST_P(ParkedSkipSpeeds, TenSecondsIntoTheStretch) {
    const SkipCase& row = GetParam();
    setSkip(row.skip, row.speed);
    const TimeSpan parked = fixture.session.timeline().parked.front();
    fixture.session.seekTo(parked.beginMs + 1000);
    fixture.session.clock().playAt(row.state);
    const int64_t from = fixture.session.playTimeMs();
    const int64_t took = playUntil(from + 10000 * row.factor);
    EXPECT_NEAR(double(took), 10000, 150);
    EXPECT_EQ(fixture.session.clock().skipping(), row.skipping);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ParkedSkipSpeeds,
    testing::Values(SkipCase{"Off", false, 16, PlayState::Forward, 1, false},
                    SkipCase{"AtSixteen", true, 16, PlayState::Forward, 16, true},
                    SkipCase{"AtFour", true, 4, PlayState::Forward, 4, true},
                    SkipCase{"HalfSpeedToo", true, 8, PlayState::ForwardHalf, 8, true},
                    SkipCase{"FasterChoiceKept", true, 4, PlayState::Forward8x, 8, false},
                    SkipCase{"OffAtTwice", false, 16, PlayState::Forward2x, 2, false}),
    [](const testing::TestParamInfo<SkipCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
