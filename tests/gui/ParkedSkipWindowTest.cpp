// Skip parked stretches in the window: the seek bar of a normal group with five minutes
// parked shows the speed along the drive and shades the stretch; Play ▸ Skip parked
// stretches is kept in the settings, and playing through the stretch goes fast and marks it.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTest>

#include "control/CWndSeekBar.h"
#include "gui/MainMenu.h"
#include "gui/WindowFixture.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

constexpr int kParkedSeconds = 300;

class ParkedSkipWindow : public test::WindowFixture {
  protected:
    void SetUp() override {
        test::setTimeZone("UTC");
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 2;
        samplecard::makeParkedCard(card_.path(), kParkedSeconds, options);
        WindowFixture::SetUp();
        frame->openCard(card_.path());
        panel().fileList()->setChecked(FileListKind::Normal, 0, true);
        frame->commands().loadTicked(FileListKind::Normal);
        QApplication::processEvents();
    }

    ViewerSession& session() { return frame->session().core(); }

    // Whether a column of the strip above the bar holds a pixel of the colour.
    static bool columnHas(const QImage& image, const QRect& strip, int x, const QColor& colour) {
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            if (image.pixelColor(x, y) == colour) return true;
        return false;
    }

    test::TempDir card_;
};

TEST_F(ParkedSkipWindow, TheSeekBarShowsTheDriveAndTheParkedStretch) {
    CWndSeekBar* bar = panel().seekBar();
    const DriveTimeline& line = bar->timeline();
    ASSERT_EQ(line.parked.size(), 1u);
    ASSERT_FALSE(line.motion.empty());
    const TimeSpan parked = line.parked.front();
    const QImage drawn = bar->grab().toImage();
    const QRect strip = bar->motionStrip();
    const QColor speed(0x3c, 0xb0, 0x4a);
    const int drivingX = bar->xOfTime(line.beginMs + 30000);
    const int parkedX = bar->xOfTime((parked.beginMs + parked.endMs) / 2);
    EXPECT_TRUE(columnHas(drawn, strip, drivingX, speed)) << "driving: a green column";
    EXPECT_FALSE(columnHas(drawn, strip, parkedX, speed)) << "parked: none";
    const int y = bar->recordingBar().center().y();
    EXPECT_NE(drawn.pixelColor(parkedX, y), drawn.pixelColor(drivingX, y)) << "shaded";
}

TEST_F(ParkedSkipWindow, TheMenuItemIsKeptAndPlayGoesThroughTheStretchFast) {
    QAction* item = frame->menu().action("PlaySkipParked");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    const ProfileFile stored = ProfileFile::load(context.settings.settingsFile());
    EXPECT_EQ(stored.getInt("PLAY", "SkipParked", -1), 1);
    EXPECT_EQ(stored.getInt("PLAY", "SkipParkedSpeed", -1), 16);

    CWndSeekBar* bar = panel().seekBar();
    const TimeSpan parked = bar->timeline().parked.front();
    session().seekTo(parked.beginMs + 1000);
    frame->playback().Play();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1500);
    frame->playback().Pause();
    const int64_t played = session().playTimeMs() - (parked.beginMs + 1000);
    EXPECT_GT(played, wall.elapsed() * 8) << "at 16x, with room for a slow machine";
    const DriveTimeline& line = bar->timeline();
    ASSERT_EQ(line.skipped.size(), 1u);
    const int skippedX = bar->xOfTime((line.skipped[0].beginMs + line.skipped[0].endMs) / 2);
    const QImage drawn = bar->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(skippedX, bar->recordingBar().bottom()), QColor(0xff, 0x8c, 0x00))
        << "marked where it skipped";

    item->trigger();
    EXPECT_EQ(ProfileFile::load(context.settings.settingsFile()).getInt("PLAY", "SkipParked", -1),
              0);
    session().seekTo(parked.beginMs + 1000);
    frame->playback().Play();
    wall.restart();
    QTest::qWait(1000);
    frame->playback().Pause();
    EXPECT_LT(session().playTimeMs() - (parked.beginMs + 1000), wall.elapsed() * 2)
        << "switched off: normal speed";
}

}  // namespace
}  // namespace dl
