// Queries on a loaded video pair: key frames, times, frame rate, events, archiving.
#include <gtest/gtest.h>

#include <functional>

#include "PairFixture.h"
#include "formats/CInfoVdxFile.h"
#include "formats/RecorderTime.h"

namespace dl {
namespace {

// Fixture for the format tests: each test gets its own temporary folder for the written video
// pair, and local times are read in a fixed time zone.
class VdxQueries : public ::testing::Test {
  protected:
    // The expected times below are built with makeLocalTime, so the zone must be set before each
    // test for them to match what the loader reads.
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }

    // Writes the fixture's files into the test folder and loads its index. A failed Load is
    // recorded as a test failure, but the file is still returned, so the test goes on with
    // whatever it holds.
    CInfoVdxFile load(test::VideoFixture fixture) {
        fixture.write(dir_.path());
        CInfoVdxFile file;
        EXPECT_TRUE(file.Load(fixture.indexPath, 0));
        return file;
    }
    // Frames whose recPhase and triggerKind come from the two strings, one digit per frame.
    CInfoVdxFile loadPhases(const std::string& phases, const std::string& triggers) {
        // The frame count is the length of phases; triggers must be at least as long, since both
        // are indexed by the same frame index. Each character minus '0' gives one frame's digit,
        // for example '3' gives 3.
        test::VideoFixture fixture = test::videoFixture(int(phases.size()));
        fixture.pairPlan.sampler = [phases, triggers](const samplecard::FrameMoment& moment) {
            samplecard::VideoFrameFields frame;
            frame.recPhase = uint8_t(phases[size_t(moment.frameIndex)] - '0');
            frame.triggerKind = uint8_t(triggers[size_t(moment.frameIndex)] - '0');
            return frame;
        };
        return load(fixture);
    }
    test::TempDir dir_;
};

TEST_F(VdxQueries, SeekLastKeyFrameByCodec) {
    // SeekLastKeyFrame both returns the last key frame and makes it current, so currentIndex and
    // GetFrame follow it.
    test::VideoFixture mpeg4 = test::videoFixture(8);  // key frames at 0, 3, 6
    CInfoVdxFile file = load(mpeg4);
    EXPECT_EQ(file.SeekLastKeyFrame(), 6);
    EXPECT_EQ(file.currentIndex(), 6);
    EXPECT_EQ(file.GetFrame()->frameType, 2);

    test::VideoFixture jpeg = test::videoFixture(8);
    // With codecKind 1, the last frame of the eight (index 7) is the result.
    jpeg.pairPlan.codecKind = 1;
    jpeg.pairPlan.entryNumber = 2;
    CInfoVdxFile stills = load(jpeg);
    EXPECT_EQ(stills.SeekLastKeyFrame(), 7);

    test::VideoFixture other = test::videoFixture(8);
    other.pairPlan.codecKind = 7;
    other.pairPlan.entryNumber = 3;
    CInfoVdxFile unknown = load(other);
    // For codecKind 7 the seek leaves the position as it was, so the preset index 4 comes back.
    unknown.setCurrentIndex(4);
    EXPECT_EQ(unknown.SeekLastKeyFrame(), 4);
}

TEST_F(VdxQueries, SeekLastKeyFrameWithoutKeyFrames) {
    test::VideoFixture fixture = test::videoFixture(3);
    fixture.write(dir_.path());
    // The first entry is the only key frame among three, so the rewritten index has none; the seek
    // then answers -1 and clears the current position.
    fixture.pair.entries.erase(fixture.pair.entries.begin());  // drop the key frame
    fixture.rewriteIndex();
    CInfoVdxFile file;
    ASSERT_TRUE(file.Load(fixture.indexPath, 0));
    file.setCurrentIndex(1);
    EXPECT_EQ(file.SeekLastKeyFrame(), -1);
    EXPECT_EQ(file.currentIndex(), -1);
    EXPECT_EQ(file.GetFrame(), nullptr);
}

TEST_F(VdxQueries, GetFrameRefusesOutOfRange) {
    CInfoVdxFile file = load(test::videoFixture(3));
    EXPECT_NE(file.GetFrame(2), nullptr);
    EXPECT_EQ(file.GetFrame(3), nullptr);
    EXPECT_EQ(file.GetFrame(-2), nullptr);
    // An index of -1 asks for the current frame, and no frame is current right after Load.
    EXPECT_EQ(file.GetFrame(-1), nullptr);  // no current frame yet
}

TEST_F(VdxQueries, TimesAndFrameRate) {
    // The first frame is at 10:20:30.000 and the hundredth at 10:20:39.900. The rate is 100 frames
    // over 9.9 s, about 10.101.
    CInfoVdxFile file = load(test::videoFixture(100));  // 10 fps: 9.9 s from first to last
    EXPECT_EQ(file.GetFirstTime(), samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30));
    EXPECT_EQ(file.GetLastTime(), samplecard::makeLocalTime(2012, 5, 1, 10, 20, 39, 900));
    EXPECT_NEAR(file.GetFrameRate(), 100 / 9.9, 1e-4);

    CInfoVdxFile single = load(test::videoFixture(1));
    // One frame has no time span, so the rate falls back to 1.0. A file that was never loaded
    // gives the same rate and zeroed times.
    EXPECT_EQ(single.GetFrameRate(), 1.0f);
    CInfoVdxFile empty;
    EXPECT_EQ(empty.GetFirstTime(), SYSTEMTIME{});
    EXPECT_EQ(empty.GetLastTime(), SYSTEMTIME{});
    EXPECT_EQ(empty.GetFrameRate(), 1.0f);
}

struct EventCase {
    const char* name;
    const char* phases;
    const char* triggers;
    std::vector<std::pair<int, int>> events;  // (trigger frame, end frame)
};

// Makes gtest show only the case name instead of dumping the whole row.
void PrintTo(const EventCase& row, std::ostream* out) {
    *out << row.name;
}

class VdxEventList : public VdxQueries, public ::testing::WithParamInterface<EventCase> {};

// For each expected event, the kind and both trigger times come from the trigger frame, and the
// end time comes from the end frame.
TEST_P(VdxEventList, BuildsTriggersWithTheirEnds) {
    const EventCase& row = GetParam();
    CInfoVdxFile file = loadPhases(row.phases, row.triggers);
    file.BuildEventList();
    ASSERT_EQ(file.events().size(), row.events.size());
    for (size_t i = 0; i < row.events.size(); ++i) {
        const EVENT_INFO& event = file.events()[i];
        const FRAMEINFOVIDEO& trigger = *file.GetFrame(row.events[i].first);
        EXPECT_EQ(event.kind, trigger.triggerKind);
        EXPECT_EQ(event.triggerTime, trigger.time);
        EXPECT_EQ(event.triggerTimeAgain, trigger.time);
        EXPECT_EQ(event.endTime, file.GetFrame(row.events[i].second)->time) << i;
    }
}

// Each digit is one frame. In the first row the trigger is at 3, phase 3 runs over frames 3 to 5,
// and the first frame after it is 6. Consecutive trigger frames give a single event, and a trigger
// on frame 0 gives none.
const EventCase kEventCases[] = {
    {"EndsAtFirstFrameAfterThePostPhase", "2223331111", "0001000000", {{3, 6}}},
    {"AllPostPhaseEndsAtTheLastButOne", "2223333333", "0001000000", {{3, 8}}},
    {"TriggerOnTheLastButOneFrameEndsAtItself", "22222222", "00000020", {{6, 6}}},
    {"TriggerOnTheLastFrame", "22222222", "00000002", {{7, 7}}},
    {"RunningTriggerCountsOnce", "223333331", "011100000", {{1, 7}}},
    {"TwoTriggers", "2232223331", "0040001000", {{2, 3}, {6, 8}}},
    {"TriggerOnTheFirstFrameHasNoFrameBefore", "3333", "1000", {}},
    {"NoTrigger", "1111", "0000", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, VdxEventList, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VdxQueries, FrameAndEventListsArchiveAndReadBack) {
    CInfoVdxFile file = loadPhases("22333", "00100");
    file.BuildEventList();
    std::string archive = file.SerializeFrames() + file.SerializeEvents();
    // The archive is a 4-byte header followed by five 80-byte frames, then a 4-byte header and the
    // one 50-byte event triggered at frame 2.
    EXPECT_EQ(archive.size(), 4 + 5 * 80 + 4 + 50u);
    CInfoVdxFile copy;
    std::string_view in(archive);
    // Each Deserialize consumes its part from the front of the view, so the two calls must run in
    // the same order as the serializing.
    ASSERT_TRUE(copy.DeserializeFrames(in));
    ASSERT_TRUE(copy.DeserializeEvents(in));
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(copy.SerializeFrames(), file.SerializeFrames());
    EXPECT_EQ(copy.SerializeEvents(), file.SerializeEvents());

    // The view is cut one frame short. The failed read must leave both the file and the view
    // unchanged.
    std::string_view shortArchive(archive.data(), 4 + 4 * 80);
    CInfoVdxFile untouched;
    EXPECT_FALSE(untouched.DeserializeFrames(shortArchive));
    EXPECT_EQ(untouched.frameCount(), 0);
    EXPECT_EQ(shortArchive.size(), 4 + 4 * 80u);
}

TEST(TimeToMillis, ConvertsLocalTimeAndTheFirstDayOf1970) {
    test::setTimeZone("Asia/Seoul");
    // 2012-05-01 10:20:30.250 in UTC+9 is 01:20:30.250 UTC.
    EXPECT_EQ(TimeToMillis(SYSTEMTIME{2012, 5, 2, 1, 10, 20, 30, 250}), 1335835230250);
    // 1970-01-02 00:00 in UTC+9 is 15:00 UTC on the first.
    EXPECT_EQ(TimeToMillis(SYSTEMTIME{1970, 1, 4, 1, 0, 0, 5, 0}), 54000000);
    // Times before 1970-01-02 local, even in 1969, convert as that day's midnight. Only their
    // milliseconds are kept: 54000000 + 7.
    EXPECT_EQ(TimeToMillis(SYSTEMTIME{1969, 1, 0, 1, 12, 0, 0, 7}), 54000007);
    EXPECT_EQ(TimeToMillis(SYSTEMTIME{1970, 1, 5, 2, 0, 0, 0, 0}), 54000000);
}

}  // namespace
}  // namespace dl
