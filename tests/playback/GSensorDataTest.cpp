// The G-sensor graph's data: sample search, zoom levels, and which samples are joined.
#include <gtest/gtest.h>

#include "playback/GSensorData.h"

namespace dl {
namespace {

// Builds one sample per time; the fields other than the time are the same for every sample, and
// the source defaults to Drive.
GSensorData dataAt(std::vector<int64_t> timesMs, GSensorSource source = GSensorSource::Drive) {
    std::vector<GSample> samples;
    for (int64_t t : timesMs)
        samples.push_back(GSample{1, 0, 0, 1, t, 2, 0});
    GSensorData data;
    data.fill(std::move(samples), source);
    return data;
}

struct FindCase {
    int64_t timeMs;
    bool exact;
    int expected;
};

class FindSampleTest : public ::testing::TestWithParam<FindCase> {};

// An exact search returns the last sample at or before the time, or −1 before the first. A search
// by second returns the first sample in that whole second, e.g. 11'000 returns index 2 (11'200).
TEST_P(FindSampleTest, FindsTheSampleForATime) {
    GSensorData data = dataAt({10'000, 10'400, 11'200, 12'900});
    EXPECT_EQ(data.FindSample(GetParam().timeMs, GetParam().exact), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Searches, FindSampleTest,
                         ::testing::Values(FindCase{9'999, true, -1}, FindCase{10'000, true, 0},
                                           FindCase{10'399, true, 0}, FindCase{10'400, true, 1},
                                           FindCase{12'000, true, 2}, FindCase{12'900, true, 3},
                                           FindCase{99'000, true, 3},
                                           // By whole seconds: the first sample of that second.
                                           FindCase{10'999, false, 0}, FindCase{11'000, false, 2},
                                           FindCase{12'100, false, 3}, FindCase{9'000, false, -1}));

TEST(GSensorData, NoSamplesFindNothing) {
    GSensorData data;
    EXPECT_EQ(data.FindSample(1000, true), -1);
    EXPECT_EQ(data.FindSample(1000, false), -1);
}

// Zooming in from the default level 3 reaches 4 and stays there, with limits of ±1 G.
TEST(GSensorData, ZoomInFromLevelThreeStopsAtOneG) {
    GSensorData data;
    for (int expected : {4, 4, 4, 4}) {
        data.ZoomIn();
        EXPECT_EQ(data.zoomLevel(), expected);
    }
    EXPECT_FLOAT_EQ(data.upperLimit(), 1.0f);
    EXPECT_FLOAT_EQ(data.lowerLimit(), -1.0f);
}

// Five zoom-outs stop at level 1, with limits of ±4 G.
TEST(GSensorData, ZoomOutStopsAtFourG) {
    GSensorData data;
    for (int i = 0; i < 5; ++i)
        data.ZoomOut();
    EXPECT_EQ(data.zoomLevel(), 1);
    EXPECT_FLOAT_EQ(data.upperLimit(), 4.0f);
    EXPECT_FLOAT_EQ(data.lowerLimit(), -4.0f);
}

// fill replaces the samples and source but keeps the zoom level.
TEST(GSensorData, ZoomSurvivesARefill) {
    GSensorData data = dataAt({0, 100});
    data.ZoomIn();
    data.fill({}, GSensorSource::Log);
    EXPECT_EQ(data.zoomLevel(), 4);
}

// Gaps of 1500 ms and 499 ms are joined, but the 1501 ms gap from 1'500 to 3'001 splits the line
// into two runs.
TEST(GSensorData, SamplesUpTo1500MsApartAreJoined) {
    GSensorData data = dataAt({0, 1'500, 3'001, 3'500});
    std::vector<std::vector<int>> expected{{0, 1}, {2, 3}};
    EXPECT_EQ(data.lineRuns(), expected);
}

// For the Drive source, only samples whose last field equals the channel passed to fill (0) are
// drawn. For the Log source, every sample is drawn.
TEST(GSensorData, DriveLinesUseOnlyTheKeyChannel) {
    std::vector<GSample> samples{GSample{1, 0, 0, 1, 0, 2, 0}, GSample{1, 0, 0, 1, 10, 2, 1},
                                 GSample{1, 0, 0, 1, 40, 3, 0}};
    GSensorData data;
    data.fill(samples, GSensorSource::Drive, 0);
    EXPECT_EQ(data.drawnSamples(), (std::vector<int>{0, 2}));
    data.fill(samples, GSensorSource::Log);
    EXPECT_EQ(data.drawnSamples(), (std::vector<int>{0, 1, 2}));
}

// Drive clicks search exactly (1'700 gives 1'600). Log clicks search by second, but when the
// clicked second is the last one with samples they give the last sample; a later sample at 2'000
// makes 1'700 give index 0.
TEST(GSensorData, ClicksSearchExactlyForDrivesAndBySecondForLogs) {
    GSensorData drive = dataAt({1'000, 1'600}, GSensorSource::Drive);
    GSensorData log = dataAt({1'000, 1'600}, GSensorSource::Log);
    EXPECT_EQ(drive.findSampleForClick(1'700), 1);
    EXPECT_EQ(log.findSampleForClick(1'700), 1);  // the last second gives the last sample
    EXPECT_EQ(log.findSampleForClick(1'200), 1);
    GSensorData longerLog = dataAt({1'000, 1'600, 2'000}, GSensorSource::Log);
    EXPECT_EQ(longerLog.findSampleForClick(1'700), 0);
}

// A time that lands on the current cursor sample returns false. A refill resets the cursor to −1.
TEST(GSensorData, FillClearsTheCursor) {
    GSensorData data = dataAt({0, 100});
    EXPECT_TRUE(data.SetCursorTime(150));
    EXPECT_EQ(data.cursor(), 1);
    EXPECT_FALSE(data.SetCursorTime(160));
    data.fill({}, GSensorSource::None);
    EXPECT_EQ(data.cursor(), -1);
}

}  // namespace
}  // namespace dl
