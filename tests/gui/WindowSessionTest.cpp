// The viewer session in the real window (offscreen), checked by what the panes show: the
// stamp read back from each pane's picture, the overlay, the digits, the seek bar, and the
// card going away while a load runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/TimeText.h"
#include "catalogue/CardCatalogue.h"
#include "common/TestSupport.h"
#include "control/CGSensorControl.h"
#include "control/CNQButton.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "control/CWndSeekBar.h"
#include "formats/EntryName.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "platform/Trace.h"
#include "playback/SessionFixture.h"
#include "samplecard/PictureStamp.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

class WindowSession : public test::WindowFixture {
  protected:
    static void SetUpTestSuite() { test::setTimeZone("UTC"); }

    static std::string root() { return test::sharedSessionCard(); }
    ViewerSession& session() { return frame->session().core(); }
    CWndPanePanel& panes() { return *panel().panes(); }

    void load(FileListKind list, const std::vector<int>& rows) {
        frame->openCard(root());
        for (int row : rows)
            panel().fileList()->setChecked(list, row, true);
        frame->commands().loadTicked(list);
        settle();
    }
    // The decode workers' pictures reach the panes, as the window's wake-up does.
    void settle() {
        session().pictures().waitUntilIdle();
        QApplication::processEvents();
        session().settlePictures();
    }
    // The frame time the pane's picture shows; -1 when it shows none or no stamp.
    int64_t shownMs(int pane, int64_t nearMs) {
        const QImage& picture = panes().pane(pane)->picture();
        if (picture.isNull()) return -1;
        const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
        const auto stamp = samplecard::readPictureStamp(bgr.constBits(), bgr.width(), bgr.height(),
                                                        size_t(bgr.bytesPerLine()));
        return stamp ? stamp->timeNear(nearMs) : -1;
    }
    std::string lastMessage() const {
        return prompts.shown().empty() ? std::string() : prompts.shown().back().text;
    }
};

TEST_F(WindowSession, PlayingShowsEveryChannelsFrameOfThePlayTime) {
    load(FileListKind::Event, {test::kThreeChannelEvent});
    CDriveRecInfo& drive = *session().drives().currentDrive();
    int64_t before = session().playTimeMs();
    for (int stretch = 0; stretch < 3; ++stretch) {
        frame->playback().Play();
        QTest::qWait(700);
        frame->playback().Pause();
        settle();
        const int64_t playMs = session().playTimeMs();
        EXPECT_GT(playMs, before);
        before = playMs;
        for (int c = 0; c < 3; ++c) {
            const int64_t shown = shownMs(c, playMs);
            EXPECT_EQ(shown, drive.channel(c).currentFrameMs()) << "pane " << c;
            EXPECT_LE(std::llabs(shown - playMs), test::kFrameMs) << "pane " << c;
        }
        EXPECT_EQ(panel().seekBar()->playTimeMs(), playMs);
    }
    // The overlay names the event and counts the frames.
    const OverlayTexts overlay = panes().pane(0)->currentOverlay();
    EXPECT_EQ(overlay.typeLabel.substr(0, 8), "G-Sensor");
    EXPECT_EQ(overlay.frameCounter, std::to_string(drive.channel(0).currentFrameIndex() + 1) + "/" +
                                        std::to_string(drive.channel(0).file(0).frameCount()));
}

TEST_F(WindowSession, GoingBackToAnEntryShowsItsPictures) {
    load(FileListKind::Event, {test::kThreeChannelEvent, test::kSecondEvent});
    QListWidget* loaded = panel().loadedList();
    ASSERT_EQ(loaded->count(), 2);
    for (int row : {1, 0}) {
        QTest::mouseClick(loaded->viewport(), Qt::LeftButton, Qt::NoModifier,
                          loaded->visualItemRect(loaded->item(row)).center());
        settle();
        CDriveRecInfo& drive = *session().drives().currentDrive();
        ASSERT_EQ(session().currentDriveIndex(), row);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(shownMs(c, drive.beginMs()), drive.channel(c).currentFrameMs())
                << "row " << row << " pane " << c;
    }
}

TEST_F(WindowSession, TheViewerSettingsDeInterlaceChangesThePicture) {
    load(FileListKind::Event, {test::kFieldEvent});
    context.settings.deInterlace = 0;
    frame->session().settingsChanged();
    settle();
    // The pane's picture lives until the next one: kept as copies.
    const QImage woven = panes().pane(0)->picture().copy();
    context.settings.deInterlace = 2;
    frame->session().settingsChanged();
    settle();
    const QImage blended = panes().pane(0)->picture().copy();
    ASSERT_FALSE(woven.isNull());
    EXPECT_NE(woven, blended);
    // The frame is the whole woven one (the pane's picture is made at the pane's size).
    std::vector<uint8_t> bgr;
    int width = 0, height = 0;
    ASSERT_TRUE(session().pictures().currentPicture(*session().drives().currentDrive(), 0, bgr,
                                                    width, height));
    EXPECT_EQ(height, 480);
}

// Frames reach the panes hidden by the enlarged view: leaving it shows the current frames.
TEST_F(WindowSession, HiddenPanesKeepUpWhileOneChannelIsEnlarged) {
    load(FileListKind::Event, {test::kThreeChannelEvent});
    panes().SetLayout(PaneLayoutKind::Single, 1);
    for (int i = 0; i < 6; ++i)
        frame->playback().Next();
    settle();
    CDriveRecInfo& drive = *session().drives().currentDrive();
    // The enlarged channel's pane sets the acceleration digits (gravity taken from Z).
    const PaneFrameData& enlarged = panes().pane(1)->frame();
    EXPECT_EQ(panel().digit("DigitX")->value(), accelerationText(enlarged.x));
    EXPECT_EQ(panel().digit("DigitZ")->value(), accelerationText(enlarged.z - 1.0f));
    panes().SetLayout(PaneLayoutKind::Grid, 0);
    settle();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(shownMs(c, drive.beginMs()), drive.channel(c).currentFrameMs()) << c;
}

TEST_F(WindowSession, TheThumbnailGridRestsThePlayButtons) {
    load(FileListKind::Event, {test::kThreeChannelEvent});
    QTest::mouseClick(panes().pane(0), Qt::RightButton);
    ASSERT_EQ(panes().layout(), PaneLayoutKind::Thumbnails);
    for (const char* name : {"Play", "BackPlay", "PlayFast"})
        EXPECT_FALSE(panel().button(name)->isEnabled()) << name;
    EXPECT_TRUE(panel().button("Next")->isEnabled());
    QTest::mouseClick(panes().pane(8), Qt::RightButton);
    EXPECT_EQ(panes().layout(), PaneLayoutKind::Grid);
    EXPECT_TRUE(panel().button("Play")->isEnabled());
}

TEST_F(WindowSession, GoToFirstMovesToTheFirstSampleAndFramesNameNoCourse) {
    load(FileListKind::Event, {test::kThreeChannelEvent});
    for (int i = 0; i < 20; ++i)
        frame->playback().Next();
    TraceCapture trace;
    QToolButton* first = panel().graph()->findChild<QToolButton*>("graphFirst");
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(trace.contains("WndGSensor :: GotoFirst"));
    EXPECT_EQ(session().clock().playTimeMs(), panel().graph()->data().firstTimeMs());
    // A frame carries no heading: the information pane names no course.
    const std::vector<InfoRow>& rows = panel().logInfo()->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows.back().value.ends_with("[-]")) << rows.back().value;
}

// A memo's still carries its moment's speed, position and accelerations in its record
// header: the displays show them (nothing of the drive shown before), and the information
// pane names it a memo.
TEST_F(WindowSession, AMemoShowsItsOwnTimeAndReadings) {
    load(FileListKind::Event, {test::kThreeChannelEvent});
    load(FileListKind::Memo, {0});
    const std::string memo = session().flows().memos().at(0);
    const int64_t memoMs = GetFileStartTime(memo) * 1000;
    const SYSTEMTIME memoTime = samplecard::localTimeAt(memoMs);
    const SYSTEMTIME shown = panel().playTime()->playTime();
    EXPECT_EQ(std::tie(shown.wHour, shown.wMinute, shown.wSecond),
              std::tie(memoTime.wHour, memoTime.wMinute, memoTime.wSecond));
    const samplecard::RoutePoint point = samplecard::sampleRoutePoint(memoMs);
    EXPECT_EQ(panel().digit("DigitSpeed")->value(), QString::number(std::lround(point.speedKmh)));
    const QStringList position = panel().digit("DigitGps")->value().split(", ");
    ASSERT_EQ(position.size(), 2) << panel().digit("DigitGps")->value().toStdString();
    EXPECT_NEAR(position[0].toDouble(), point.latitudeDeg, 1e-4);
    EXPECT_NEAR(position[1].toDouble(), point.longitudeDeg, 1e-4);
    const samplecard::Acceleration accel = samplecard::sampleAcceleration(memoMs);
    EXPECT_EQ(panel().digit("DigitZ")->value(),
              accelerationText(float(accel.zMilliG) / 1000.0f - 1.0f));
    const std::vector<InfoRow>& rows = panel().logInfo()->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].label, "MEMO File");
    EXPECT_TRUE(panes().pane(0)->hasPicture());
}

// The information pane names the kind of file shown and, where a log covers a recording,
// the GPS time of the frame shown (this card's recorder keeps time, in UTC).
TEST_F(WindowSession, TheInformationPaneNamesTheFileKindAndTheGpsTimeOfFrames) {
    auto row = [this](const char* label) {
        for (const InfoRow& row : panel().logInfo()->rows())
            if (row.label == label) return row.value;
        return std::string("(none)");
    };
    load(FileListKind::Normal, {0});
    ASSERT_FALSE(panel().logInfo()->rows().empty());
    EXPECT_EQ(panel().logInfo()->rows()[0].label, "NORMAL File");
    EXPECT_EQ(row("GPS Time"), ": 2012.05.01 10:20:30");
    for (int step = 0; step < test::kFramesPerSecond; ++step)
        frame->playback().Next();
    EXPECT_EQ(row("GPS Time"), ": 2012.05.01 10:20:31") << "it follows the frame";
    load(FileListKind::Log, {0});
    EXPECT_EQ(panel().logInfo()->rows()[0].label, "LOG File");
    EXPECT_EQ(row("GPS Time"), ": 2012.05.01 10:20:30");
}

// A normal group's seek bar spans its files and leaves the gap between them empty; a
// click moves the play time there, and the frame counter counts across the files.
TEST_F(WindowSession, TheSeekBarSpansTheGroupAndJumpsWhereClicked) {
    load(FileListKind::Normal, {test::kGappedGroup});
    CWndSeekBar* bar = panel().seekBar();
    const DriveTimeline& line = bar->timeline();
    ASSERT_EQ(line.recorded.size(), 3u);
    EXPECT_GT(line.recorded[2].beginMs - line.recorded[1].endMs, 4000);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      QPoint(bar->width() * 3 / 4, bar->height() / 2));
    settle();
    const int64_t playMs = session().playTimeMs();
    EXPECT_GE(playMs, line.recorded[2].beginMs);
    EXPECT_EQ(bar->playTimeMs(), playMs);
    CDriveRecInfo& drive = *session().drives().currentDrive();
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    ASSERT_EQ(key.currentFile(), 2);
    EXPECT_EQ(shownMs(drive.keyChannel(), playMs), key.currentFrameMs());
    const PaneFrameData& shownFrame = panes().pane(drive.keyChannel())->frame();
    EXPECT_EQ(shownFrame.frameNumber,
              key.file(0).frameCount() + key.file(1).frameCount() + key.currentFrameIndex());
    EXPECT_EQ(shownFrame.frameCount,
              key.file(0).frameCount() + key.file(1).frameCount() + key.file(2).frameCount());
}

// Dragging the bar while the group plays: play rests while the bar is held and goes on
// from where it is let go; the gap between the files is drawn empty.
TEST_F(WindowSession, DraggingTheSeekBarPlaysOnFromWhereItIsLetGo) {
    load(FileListKind::Normal, {test::kGappedGroup});
    CWndSeekBar* bar = panel().seekBar();
    const DriveTimeline line = bar->timeline();
    ASSERT_EQ(line.recorded.size(), 3u);
    const int y = bar->height() / 2;
    const int gapX = bar->xOfTime((line.recorded[1].endMs + line.recorded[2].beginMs) / 2);
    const int64_t targetMs = (line.recorded[2].beginMs + line.recorded[2].endMs) / 2;
    const int targetX = bar->xOfTime(targetMs);
    const QImage drawn = bar->grab().toImage();
    EXPECT_NE(drawn.pixelColor(gapX, y), drawn.pixelColor(targetX, y)) << "the gap is drawn";

    frame->playback().Play();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 4, y));
    EXPECT_NE(session().clock().playState(), CMgrPlayControl::kPlay);
    QTest::mouseMove(bar, QPoint(bar->width() / 2, y));
    QTest::mouseMove(bar, QPoint(targetX, y));
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(targetX, y));
    EXPECT_EQ(session().clock().playState(), CMgrPlayControl::kPlay);
    QTest::qWait(300);
    frame->playback().Pause();
    settle();
    const int64_t playMs = session().playTimeMs();
    // Let go at the middle of the last file (a pixel is under 100 ms), then played on.
    EXPECT_GT(playMs, targetMs - 100);
    EXPECT_LT(playMs, line.recorded[2].endMs);
    CDriveRecInfo& drive = *session().drives().currentDrive();
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    EXPECT_EQ(key.currentFile(), 2);
    EXPECT_EQ(shownMs(drive.keyChannel(), playMs), key.currentFrameMs());
}

// The card goes while a load runs (the mount watch fires inside the loading dialog): the
// load is cancelled, and the card is let go only once the load has ended.
TEST_F(WindowSession, RemovingTheCardWhileALoadRunsWaitsForTheLoad) {
    mountTable.push_back({root(), "vfat", "/dev/sdb1"});
    frame->setMountSource([this] { return mountTable; });
    frame->openCard(root());
    for (int row = 0; row < 3; ++row)
        panel().fileList()->setChecked(FileListKind::Event, row, true);
    QTimer::singleShot(0, [this] {
        mountTable.pop_back();
        frame->checkMountTable();
    });
    frame->commands().loadTicked(FileListKind::Event);
    for (int i = 0; i < 20 && lastMessage() != "Media has been removed."; ++i)
        QTest::qWait(100);
    EXPECT_EQ(lastMessage(), "Media has been removed.");
    EXPECT_EQ(session().driveCount(), 0);
    EXPECT_EQ(session().loadedKind(), LoadedKind::None);
    EXPECT_TRUE(frame->cardFolder().empty());
    EXPECT_EQ(panel().loadedList()->count(), 0);
    EXPECT_FALSE(panes().pane(0)->hasPicture());
}

}  // namespace
}  // namespace dl
