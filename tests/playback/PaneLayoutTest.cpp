// Geometry of the video area's layouts, the overlay rules and the repaint throttle.
#include <gtest/gtest.h>

#include "playback/PaneLayout.h"

namespace dl {
namespace {

TEST(PaneLayout, GridPlacesFourPanesWithTwoPixelGaps) {
    PanePlacement panes = placePanes(PaneLayoutKind::Grid, 0, 644, 484);
    // (644 - 4) / 2 - 1 = 319 wide, (484 - 4) / 2 - 1 = 239 high.
    EXPECT_EQ(panes[0], (PaneRect{2, 2, 319, 239}));
    EXPECT_EQ(panes[1], (PaneRect{323, 2, 319, 239}));
    EXPECT_EQ(panes[2], (PaneRect{2, 243, 319, 239}));
    EXPECT_EQ(panes[3], (PaneRect{323, 243, 319, 239}));
    for (int i = 4; i < kPaneCount; ++i)
        EXPECT_FALSE(panes[i]) << i;
}

TEST(PaneLayout, SingleEnlargesOnlyTheChosenChannel) {
    PanePlacement panes = placePanes(PaneLayoutKind::Single, 2, 800, 600);
    EXPECT_EQ(panes[2], (PaneRect{2, 2, 796, 596}));
    for (int i = 0; i < kPaneCount; ++i) {
        if (i != 2) {
            EXPECT_FALSE(panes[i]) << i;
        }
    }
}

TEST(PaneLayout, ThumbnailsFillAFourByFourGrid) {
    PanePlacement panes = placePanes(PaneLayoutKind::Thumbnails, 0, 808, 608);
    EXPECT_EQ(panes[0], (PaneRect{1, 1, 200, 150}));
    EXPECT_EQ(panes[5], (PaneRect{203, 153, 200, 150}));
    EXPECT_EQ(panes[15], (PaneRect{607, 457, 200, 150}));
}

TEST(PaneLayout, LogViewShowsOnePane320Wide) {
    PanePlacement panes = placePanes(PaneLayoutKind::LogView, 0, 900, 500);
    ASSERT_TRUE(panes[0]);
    EXPECT_EQ(panes[0]->width, 320);
    for (int i = 1; i < kPaneCount; ++i)
        EXPECT_FALSE(panes[i]) << i;
}

TEST(PaneLayout, ThePositionPaneDependsOnTheLayout) {
    EXPECT_EQ(positionPane(PaneLayoutKind::Grid, 2), 0);
    EXPECT_EQ(positionPane(PaneLayoutKind::Single, 2), 2);
    EXPECT_EQ(positionPane(PaneLayoutKind::Thumbnails, 1), 8);
}

TEST(PaneLayout, OverlayMetricsByLayout) {
    OverlayMetrics single = overlayMetrics(PaneLayoutKind::Single);
    EXPECT_EQ(single.marginPx, 5);
    EXPECT_EQ(single.labelWidthPx, 65);
    EXPECT_EQ(single.lineStepPx, 18);
    EXPECT_EQ(single.font, OverlayFontSize::Large);
    OverlayMetrics grid = overlayMetrics(PaneLayoutKind::Grid);
    EXPECT_EQ(grid.labelWidthPx, 50);
    EXPECT_EQ(grid.font, OverlayFontSize::Medium);
    OverlayMetrics thumbs = overlayMetrics(PaneLayoutKind::Thumbnails);
    EXPECT_EQ(thumbs.marginPx, 3);
    EXPECT_EQ(thumbs.labelWidthPx, 45);
    EXPECT_EQ(thumbs.lineStepPx, 14);
    EXPECT_EQ(thumbs.font, OverlayFontSize::Small);
}

TEST(PaneLayout, FrameKindLetters) {
    EXPECT_STREQ(frameKindLetter(1), "J");
    EXPECT_STREQ(frameKindLetter(2), "I");
    EXPECT_STREQ(frameKindLetter(3), "P");
    EXPECT_STREQ(frameKindLetter(4), "Pk");
    EXPECT_STREQ(frameKindLetter(7), "?");
}

struct RateCase {
    int64_t intervalMs;
    int fps;
};
class FramesPerSecondTest : public ::testing::TestWithParam<RateCase> {};
TEST_P(FramesPerSecondTest, FromTheFrameInterval) {
    EXPECT_EQ(framesPerSecond(GetParam().intervalMs), GetParam().fps);
}
INSTANTIATE_TEST_SUITE_P(Intervals, FramesPerSecondTest,
                         ::testing::Values(RateCase{20, 30}, RateCase{40, 25}, RateCase{1000, 1},
                                           RateCase{15'000, 1}, RateCase{16'000, 0}, RateCase{0, 0},
                                           RateCase{-40, 25}));

struct CpuCase {
    std::vector<int> ratesMhz;
    int level;
};
class CpuLevelTest : public ::testing::TestWithParam<CpuCase> {};
TEST_P(CpuLevelTest, FromTheTotalClockRate) {
    EXPECT_EQ(cpuLevelFromRates(GetParam().ratesMhz).level, GetParam().level);
}
INSTANTIATE_TEST_SUITE_P(Rates, CpuLevelTest,
                         ::testing::Values(CpuCase{{1900, 1900}, 1}, CpuCase{{3799}, 2},
                                           CpuCase{{1400, 1400}, 2}, CpuCase{{2799}, 3},
                                           CpuCase{{}, 3},
                                           // Only eight processors count.
                                           CpuCase{std::vector<int>(16, 400), 2}));

TEST(RepaintThrottle, CpuLevelTwoAtNormalPlayWithThreeChannels) {
    int64_t step = minimumRepaintStepMs(PlayState(3), 2, 3);
    EXPECT_EQ(step, 198);
    RepaintThrottle throttle;
    EXPECT_TRUE(throttle.admit(1'000, step));
    EXPECT_FALSE(throttle.admit(1'197, step));
    EXPECT_TRUE(throttle.admit(1'198, step));
}

TEST(RepaintThrottle, StepsByPlayState) {
    EXPECT_EQ(minimumRepaintStepMs(PlayState(4), 1, 2), 132);
    EXPECT_EQ(minimumRepaintStepMs(PlayState(10), 3, 1), 198);
    EXPECT_EQ(minimumRepaintStepMs(PlayState(9), 1, 0), 33);  // at least one channel
    EXPECT_EQ(minimumRepaintStepMs(PlayState(1), 3, 3), 10);
    EXPECT_EQ(minimumRepaintStepMs(PlayState(7), 3, 3), 10);
}

TEST(PaneLayout, EventFrameFlag) {
    EXPECT_TRUE(isEventFrameFlag(2));
    EXPECT_FALSE(isEventFrameFlag(3));
    EXPECT_FALSE(isEventFrameFlag(1));
    EXPECT_TRUE(isEventFrameFlag(6));
}

}  // namespace
}  // namespace dl
