// The thumbnail grid's jump and steps, and the key-channel file change of a normal drive.
#include "playback/ThumbnailGrid.h"

#include <gtest/gtest.h>

#include "DriveFixture.h"
#include "formats/RecorderTime.h"
#include "platform/Trace.h"

namespace dl {
namespace {

using test::ChannelPlan;
using test::LoadedFixture;

const testing::Environment* const kZone =
    testing::AddGlobalTestEnvironment(new test::TimeZoneEnvironment("UTC"));

// Keeps, per pane, the time of the frame it shows (-1 blank), shifting as told.
class RecordingThumbnails : public ThumbnailSink {
  public:
    RecordingThumbnails() { paneMs.fill(-1); }
    void showThumbnail(int pane, const PaneFrame& frame) override {
        EXPECT_GT(frame.width, 0);
        paneMs[size_t(pane)] = TimeToMillis(frame.frame.time);
        ++decoded;
    }
    void blankThumbnail(int pane) override { paneMs[size_t(pane)] = -1; }
    void shiftThumbnails(int direction) override {
        std::array<int64_t, 16> was = paneMs;
        for (int pane = 0; pane < 16; ++pane) {
            const int from = pane + direction;
            paneMs[size_t(pane)] = from >= 0 && from < 16 ? was[size_t(from)] : -1;
        }
    }
    std::array<int64_t, 16> paneMs{};
    int decoded = 0;
};

class Grid : public testing::Test {
  protected:
    // One MPEG-4 channel of real pictures: 40 frames at 10 fps, a key frame every 10.
    Grid() : f({{0, 40, 10, 10, 2, 0, true}}), grid(f.drive, 0, panes, decoders) {
        f.drive.setThumbnailGrid(&grid);
    }
    int64_t at(int frame) const { return f.drive.beginMs() + 100 * frame; }
    // The panes show frames first..first+15 (blank outside the channel).
    void expectPanesFrom(int first) const {
        for (int pane = 0; pane < 16; ++pane) {
            const int frame = first + pane;
            EXPECT_EQ(panes.paneMs[size_t(pane)], frame >= 0 && frame < 40 ? at(frame) : -1)
                << "pane " << pane;
        }
    }
    LoadedFixture f;
    RecordingThumbnails panes;
    FrameDecoders decoders;
    ThumbnailGrid grid;
};

TEST_F(Grid, JumpPutsTheFrameOfTheTimeInTheMiddlePane) {
    ASSERT_TRUE(f.drive.gotoMillis(at(13)));  // a predicted frame: lands on the key at 10
    EXPECT_EQ(f.drive.channel(0).currentFrameIndex(), 10);
    expectPanesFrom(2);
    EXPECT_EQ(f.clock.playMs, at(10));
    ASSERT_TRUE(f.drive.gotoMillis(f.drive.beginMs()));
    expectPanesFrom(-8);
}

TEST_F(Grid, StepsShiftThePanesAndDecodeOneFrame) {
    ASSERT_TRUE(f.drive.gotoMillis(at(20)));
    for (int i = 1; i <= 3; ++i) {
        const int before = panes.decoded;
        ASSERT_EQ(f.drive.StepNext(), 1);
        EXPECT_EQ(panes.decoded, before + 1);
        expectPanesFrom(12 + i);
        EXPECT_EQ(f.drive.channel(0).currentFrameIndex(), 20 + i);
        EXPECT_EQ(f.clock.playMs, at(20 + i));
    }
    // Back again: pane 0 gets predicted frames decoded from their key frame.
    for (int i = 2; i >= 0; --i) {
        ASSERT_EQ(f.drive.StepPrev(), 1);
        expectPanesFrom(12 + i);
    }
    EXPECT_EQ(f.drive.channel(0).currentFrameIndex(), 20);
}

TEST_F(Grid, StepsStopAtTheChannelEnds) {
    ASSERT_TRUE(f.drive.gotoMillis(f.drive.beginMs()));
    TraceCapture trace;
    EXPECT_EQ(f.drive.StepPrev(), 0);
    EXPECT_TRUE(trace.contains("First Frame"));
    ASSERT_TRUE(f.drive.gotoMillis(at(39)));  // lands on the last key frame, 30
    int steps = 0;
    while (f.drive.StepNext() == 1 && steps < 40)
        ++steps;
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(f.drive.channel(0).currentFrameIndex(), 39);
    EXPECT_TRUE(trace.contains("Last Frame"));
}

// ---- the key channel's file change ------------------------------------------------------

struct BoundaryCase {
    const char* name;
    RecordingKind driveKind;
    int keyChannel;
    int fileAfter;              // where five steps from the start leave the channels
    std::vector<int> notified;  // channels reported (the jump to the start opens file 0)
};

class KeyFileChange : public testing::TestWithParam<BoundaryCase> {};

TEST_P(KeyFileChange, IsReportedOnlyForANormalDrivesKeyChannel) {
    const BoundaryCase& c = GetParam();
    test::TempDir dir;
    CDriveRecInfo drive;
    // Two consecutive files on channels 0 and 1, five frames each.
    for (int channel : {0, 1})
        for (int part = 0; part < 2; ++part) {
            samplecard::VideoPairPlan pair;
            pair.channel = channel;
            pair.entryNumber = part + 1;
            pair.start = samplecard::localTimeAt(test::fixtureStartMs() + part * 500);
            pair.frameCount = 5;
            pair.keyFrameInterval = 5;
            const std::string folder = dir.file("ch" + std::to_string(channel + 1) + "/normal");
            ASSERT_TRUE(drive.channel(channel).AddFile(samplecard::writeVideoPair(folder, pair)));
        }
    drive.setDriveKind(c.driveKind);
    drive.setKeyChannel(c.keyChannel);
    drive.setSpan(test::fixtureStartMs(), test::fixtureStartMs() + 900);
    test::RecordingClock clock;
    std::vector<int> notified;
    drive.attach({&clock, nullptr, 0, false, [&](int ch) { notified.push_back(ch); }});
    drive.gotoMillis(test::fixtureStartMs());
    for (int step = 0; step < 5; ++step)
        drive.StepNext();
    EXPECT_EQ(drive.channel(0).currentFile(), c.fileAfter);
    EXPECT_EQ(drive.channel(1).currentFile(), c.fileAfter);
    EXPECT_EQ(notified, c.notified);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyFileChange,
    testing::Values(BoundaryCase{"NormalKey0", RecordingKind::Normal, 0, 1, {0, 0}},
                    BoundaryCase{"NormalKey1", RecordingKind::Normal, 1, 1, {1, 1}},
                    // An event drive stops at its first file's end.
                    BoundaryCase{"Event", RecordingKind::Event, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
