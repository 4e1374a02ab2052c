// The window over a sample card, driven as a user would: opening the card fills the four
// lists with the catalogue's texts, loading ticked rows runs the loading dialog and shows
// the first drive, playing and stepping move the displays, the graph click seeks, and the
// thumbnail grid opens and closes around the current frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/TimeText.h"
#include "catalogue/CardCatalogue.h"
#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CDlgWorkerProgress.h"
#include "control/CGSensorControl.h"
#include "control/CNQButton.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneLogSearch.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "control/device/CDlgSetting.h"
#include "control/export/CDlgSaveJpeg.h"
#include "drawing/CGSensorGraph.h"
#include "formats/EntryName.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/GuiTools.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "platform/FileSearch.h"
#include "platform/Sha256.h"
#include "platform/Trace.h"
#include "samplecard/CodecPictures.h"

namespace dl {
namespace {

// The tests use the picture-card window fixture's frame, card_, prompts, context and mountTable
// directly; the helpers below shorten the steps most tests repeat.
class ViewerFlowTest : public test::PictureCardWindowFixture {
  protected:
    // Tests tick rows in this panel list and read its row counts.
    CWndSearch& fileList() { return *panel().fileList(); }

    // Opens the card, ticks the one given event row (the first by default) and loads the ticked
    // event rows, so exactly one drive is loaded.
    void openAndLoadEvent(int row = 0) {
        frame->openCard(card_->root());
        fileList().setChecked(FileListKind::Event, row, true);
        frame->commands().loadTicked(FileListKind::Event);
    }

    // The pictures the decode workers are making reach the panes.
    void settlePictures() { frame->session().core().settlePictures(); }

    // The latest message the scripted prompts recorded, or an empty string when none was shown.
    // Tests use it both as the checked value and as the failure note after expecting no prompts.
    std::string lastMessage() const {
        return prompts.shown().empty() ? std::string() : prompts.shown().back().text;
    }
};

// Each list view shows exactly the rows the catalogue produced, in its order.
class OpenedListTest : public ViewerFlowTest, public ::testing::WithParamInterface<FileListKind> {};

// Flattens the catalogue's list for one kind into the rows the view should show. Normal rows come
// in groups, so only each group's own row is taken. The final return is reached only for a kind
// outside the four.
std::vector<CatalogueRow> catalogueRows(const CatalogueLists& lists, FileListKind kind) {
    switch (kind) {
        case FileListKind::Event:
            return lists.eventRows;
        case FileListKind::Normal: {
            std::vector<CatalogueRow> rows;
            for (const auto& group : lists.normalRows)
                rows.push_back(group.row);
            return rows;
        }
        case FileListKind::Memo:
            return lists.memoRows;
        case FileListKind::Log:
            return lists.logRows;
    }
    return {};
}

// Only opening the card, with nothing loaded, must fill the view with one top-level item per
// catalogue row, in the catalogue's order.
TEST_P(OpenedListTest, ShowsTheCatalogueRows) {
    frame->openCard(card_->root());
    EXPECT_EQ(frame->cardFolder(), card_->root());
    EXPECT_FALSE(fileList().progressShown());
    const std::vector<CatalogueRow> rows = catalogueRows(frame->catalogue().lists(), GetParam());
    QTreeWidget* view = fileList().list(GetParam());
    ASSERT_FALSE(rows.empty());
    // Compares the count first, so the column loop below never reads past the view's items.
    ASSERT_EQ(view->topLevelItemCount(), int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        QTreeWidgetItem* item = view->topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdString(), rows[size_t(i)].number);
        EXPECT_EQ(item->text(1).toStdString(), rows[size_t(i)].time);
        EXPECT_EQ(item->text(2).toStdString(), rows[size_t(i)].detail);
        EXPECT_EQ(item->text(3).toStdString(), rows[size_t(i)].path);
    }
    // The Event list is current after opening, whatever list is being checked.
    EXPECT_EQ(fileList().currentList(), FileListKind::Event);
}

// Runs the listing check once for each of the four list kinds.
INSTANTIATE_TEST_SUITE_P(FourLists, OpenedListTest,
                         ::testing::Values(FileListKind::Event, FileListKind::Normal,
                                           FileListKind::Memo, FileListKind::Log));

// FixedDevices(true) makes the card's device removable, so opening runs the crashed-file check,
// which is seen only through its two trace lines. The check must end with no prompt and the card
// still listed. The block devices are reset at the end so later tests see none.
TEST_F(ViewerFlowTest, ACardOnARemovableDriveIsCheckedForCrashedFilesFirst) {
    test::FixedDevices removable(true);
    frame->setBlockDevices(&removable);
    TraceCapture trace;
    frame->openCard(card_->root());
    EXPECT_TRUE(trace.contains("Check Crashed File in SD Card"));
    EXPECT_TRUE(trace.contains("End of check"));
    EXPECT_TRUE(prompts.shown().empty()) << lastMessage();
    EXPECT_GT(fileList().rowCount(FileListKind::Event), 0);
    frame->setBlockDevices(nullptr);
}

// An empty temporary folder lacks the recorder's tree, so the window says so, keeps no card folder
// and lists no events.
TEST_F(ViewerFlowTest, AFolderWithoutTheRecorderTreeIsRefused) {
    test::TempDir other;
    frame->openCard(other.path());
    EXPECT_EQ(lastMessage(), "Invalid drive recorder folder.");
    EXPECT_TRUE(frame->cardFolder().empty());
    EXPECT_EQ(fileList().rowCount(FileListKind::Event), 0);
}

// settlePictures lets the decode workers deliver, so hasPicture reflects the loaded frame on
// channels 0 to 2. The graph cursor must sit on a sample whose time equals the clock's play time,
// and the X digit must show a reading instead of "-".
TEST_F(ViewerFlowTest, LoadingAnEventShowsItsFirstFrameOnEveryChannel) {
    openAndLoadEvent();
    settlePictures();
    EXPECT_TRUE(prompts.shown().empty()) << lastMessage();
    EXPECT_EQ(context.loadedKind.load(), LoadedKind::Event);
    ASSERT_EQ(panel().loadedList()->count(), 1);
    // The loaded entry's text carries the sample card's recording date.
    EXPECT_TRUE(panel().loadedList()->item(0)->text().contains(",  2012.05.01 "))
        << panel().loadedList()->item(0)->text().toStdString();
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_TRUE(panel().panes()->pane(channel)->hasPicture()) << channel;
    EXPECT_FALSE(panel().graph()->data().empty());
    const GSensorData& graph = panel().graph()->data();
    ASSERT_GE(graph.cursor(), 0);
    EXPECT_EQ(graph.samples()[size_t(graph.cursor())].timeMs,
              frame->session().clock().playTimeMs());
    EXPECT_NE(panel().digit("DigitX")->value(), "-");
}

// A normal group's picture appears on the drive's key channel, whichever channel that is. Five
// Next steps must then move the play time forward.
TEST_F(ViewerFlowTest, LoadingANormalGroupShowsItsKeyChannelAndSteps) {
    frame->openCard(card_->root());
    fileList().setChecked(FileListKind::Normal, 0, true);
    frame->commands().loadTicked(FileListKind::Normal);
    settlePictures();
    EXPECT_TRUE(prompts.shown().empty()) << lastMessage();
    EXPECT_EQ(context.loadedKind.load(), LoadedKind::Normal);
    ASSERT_EQ(panel().loadedList()->count(), 1);
    CDriveRecInfo* drive = frame->session().drives().currentDrive();
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(panel().panes()->pane(drive->keyChannel())->hasPicture());
    const int64_t beginMs = frame->session().clock().playTimeMs();
    for (int i = 0; i < 5; ++i)
        frame->playback().Next();
    EXPECT_GT(frame->session().clock().playTimeMs(), beginMs);
}

// Twelve Next steps must advance the clock, move the graph cursor past sample 0, set the play-time
// panel's seconds to those of the stepped time and change the date-time digit. Playing for 600 ms
// must then move the clock past the stepped time, and Pause must leave the state Stopped.
TEST_F(ViewerFlowTest, SteppingAndPlayingMoveTheDigitsGraphCursorAndPlayTime) {
    openAndLoadEvent();
    PlaybackSession& session = frame->session();
    const int64_t beginMs = session.clock().playTimeMs();
    const QString beginTime = panel().digit("DigitDateTime")->value();
    for (int i = 0; i < 12; ++i)
        frame->playback().Next();
    const int64_t steppedMs = session.clock().playTimeMs();
    EXPECT_GT(steppedMs, beginMs);
    EXPECT_GT(panel().graph()->data().cursor(), 0);
    EXPECT_EQ(panel().playTime()->playTime().wSecond, stampOf(steppedMs).wSecond);
    EXPECT_NE(panel().digit("DigitDateTime")->value(), beginTime);

    frame->playback().Play();
    EXPECT_EQ(frame->playback().playState(), PlayState::Forward);
    // qWait keeps the event loop running, which playback needs in order to advance.
    QTest::qWait(600);
    frame->playback().Pause();
    EXPECT_GT(session.clock().playTimeMs(), steppedMs);
    EXPECT_EQ(frame->playback().playState(), PlayState::Stopped);
}

// Two ticked events give two loaded entries, and the first is current. A click on the second
// item's centre selects it, and the session, the catalogue and the graph all follow: the graph's
// first sample time becomes drive 1's begin time.
TEST_F(ViewerFlowTest, ChoosingALoadedEntryMakesItCurrent) {
    frame->openCard(card_->root());
    fileList().setChecked(FileListKind::Event, 0, true);
    fileList().setChecked(FileListKind::Event, 1, true);
    frame->commands().loadTicked(FileListKind::Event);
    QListWidget* loaded = panel().loadedList();
    ASSERT_EQ(loaded->count(), 2);
    EXPECT_EQ(frame->session().drives().currentDriveIndex(), 0);
    const QRect second = loaded->visualItemRect(loaded->item(1));
    QTest::mouseClick(loaded->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(frame->session().drives().currentDriveIndex(), 1);
    EXPECT_EQ(frame->catalogue().currentDriveIndex(), 1);
    EXPECT_EQ(panel().graph()->data().firstTimeMs(), frame->session().drives().drive(1)->beginMs());
}

// With two memos loaded, the first is current, its still is in pane 0 and the play-time panel
// already shows the time GetFileStartTime gives for that memo.
TEST_F(ViewerFlowTest, LoadingMemosShowsTheFirstStill) {
    frame->openCard(card_->root());
    fileList().setChecked(FileListKind::Memo, 0, true);
    fileList().setChecked(FileListKind::Memo, 1, true);
    frame->commands().loadTicked(FileListKind::Memo);
    settlePictures();
    EXPECT_EQ(context.loadedKind.load(), LoadedKind::Memo);
    EXPECT_EQ(panel().loadedList()->count(), 2);
    EXPECT_TRUE(panel().panes()->pane(0)->hasPicture());
    EXPECT_EQ(panel().loadedList()->currentRow(), 0);
    // The play-time panel shows the first memo's time at once.
    const std::string& firstMemo = frame->session().flows().memos().front();
    // systemTimeFromLocalSeconds can give nothing, so it is asserted before it is dereferenced.
    const auto memoTime = systemTimeFromLocalSeconds(GetFileStartTime(firstMemo));
    ASSERT_TRUE(memoTime);
    EXPECT_EQ(playClockText(panel().playTime()->playTime()), playClockText(*memoTime));
    EXPECT_EQ(panel().playTime()->playTime().wDay, memoTime->wDay);
    // Play plays the memo's sound; moving through a recording has no meaning for memos.
    EXPECT_TRUE(panel().button("Play")->isEnabled());
    EXPECT_FALSE(panel().button("BackPlay")->isEnabled());
    EXPECT_FALSE(panel().button("PlayFast")->isEnabled());
    EXPECT_TRUE(panel().button("Next")->isEnabled());

    // Next and Previous move through the memo list and stop at its ends.
    frame->playback().Next();
    // From row 0 of two rows, the second Next press is at the list's end and does not move on, so
    // the current row is 1. Previous then returns to row 0.
    frame->playback().Next();
    EXPECT_EQ(panel().loadedList()->currentRow(), 1);
    frame->playback().Previous();
    EXPECT_EQ(panel().loadedList()->currentRow(), 0);

    // Loading an event afterwards re-enables backward play, so the memo-only button state does not
    // stay.
    openAndLoadEvent();
    EXPECT_TRUE(panel().button("BackPlay")->isEnabled());
}

// Only memo row 1 is ticked, so the one loaded memo is memos().at(0). The save dialog is built
// directly over the tools' export subject and saves into a temporary folder without being shown.
TEST_F(ViewerFlowTest, CurrentImagesOfAMemoSaveItsPictureUnderAStillName) {
    frame->openCard(card_->root());
    fileList().setChecked(FileListKind::Memo, 1, true);
    frame->commands().loadTicked(FileListKind::Memo);
    const std::string memo = frame->session().flows().memos().at(0);
    GuiTools tools(*frame);
    test::TempDir out;
    CDlgSaveJpeg dialog(frame.get(), context, tools.exportSubject(), false, prompts);
    dialog.findChild<QLineEdit*>("folder")->setText(QString::fromStdString(out.path()));
    ASSERT_TRUE(dialog.save());
    EXPECT_EQ(prompts.toldTexts(), std::vector<std::string>{"Save Jpeg OK"});
    const std::vector<std::string> stills = findEntries(out.path(), "*.jpg");
    ASSERT_EQ(stills.size(), 1u);
    // Exactly one still is written, and its name ends in "_cam1.jpg".
    EXPECT_TRUE(fileNameOf(stills[0]).ends_with("_cam1.jpg")) << stills[0];
    // The memo's picture, with one comment segment naming the memo and its digest.
    const std::string still = test::readFile(stills[0]);
    // The text the still must carry: the heading, the memo's SHA-256 digest, two spaces and the
    // memo's file name under memo/. If no digest can be taken, value_or gives an empty string and
    // the find below fails.
    const std::string named = "Sources (SHA-256):\n" + sha256OfFile(memo).value_or("") + "  memo/" +
                              fileNameOf(memo) + "\n";
    const size_t at = still.find(named);
    ASSERT_NE(at, std::string::npos);
    // The four bytes before the text are the JPEG comment marker 0xFF 0xFE and the segment's two
    // length bytes, so at - 4 is where the segment starts.
    ASSERT_EQ(still.substr(at - 4, 2), (std::string{char(0xFF), char(0xFE)}));
    // Cutting out the whole segment (marker, length and text) must leave the memo file byte for
    // byte, so the save adds nothing else.
    EXPECT_EQ(still.substr(0, at - 4) + still.substr(at + named.size()), test::readFile(memo));
}

// Clicks at three quarters of the plot's width, on its vertical middle. The sample expected is
// found through the same plotRect, timeAtX and findSampleForClick mapping the control is expected
// to use.
TEST_F(ViewerFlowTest, AGraphClickMovesThePositionToTheClickedSample) {
    openAndLoadEvent();
    CGSensorControl* graph = panel().graph();
    const QRect plot = CGSensorGraph::plotRect(graph->graphRect());
    const QPoint at(plot.left() + plot.width() * 3 / 4, plot.center().y());
    QTest::mouseClick(graph, Qt::LeftButton, Qt::NoModifier, at);
    const int64_t clickedMs =
        graph->data()
            .samples()[size_t(graph->data().findSampleForClick(
                CGSensorGraph::timeAtX(at.x(), graph->graphRect(), graph->data())))]
            .timeMs;
    // The drive lands on the last key frame at or before the clicked sample.
    const int64_t playMs = frame->session().clock().playTimeMs();
    // The play time must lie at or before the clicked sample and less than a second before it. It
    // must also be past the graph's first time, so the click did move it, and the cursor must sit
    // on the sample at the play time.
    EXPECT_LE(playMs, clickedMs);
    EXPECT_LT(clickedMs - playMs, 1000);
    EXPECT_GT(playMs, graph->data().firstTimeMs());
    EXPECT_EQ(graph->data().samples()[size_t(graph->data().cursor())].timeMs, playMs);
}

// Twenty steps in first, so frames exist before the current one. A right click on pane 1 switches
// to thumbnails of channel 1, and every pane then holds a picture. Panes 8 and 9 hold consecutive
// frames. After one Next, pane 8 moves one frame on and pane 7 holds pane 8's former frame, so the
// grid slides with the play position. A right click on pane 8 returns to the Grid layout.
TEST_F(ViewerFlowTest, TheThumbnailGridShowsTheFramesAroundTheCurrentOne) {
    openAndLoadEvent();
    for (int i = 0; i < 20; ++i)
        frame->playback().Next();
    settlePictures();
    CWndPanePanel* panes = panel().panes();
    QTest::mouseClick(panes->pane(1), Qt::RightButton);
    ASSERT_EQ(panes->layout(), PaneLayoutKind::Thumbnails);
    EXPECT_EQ(panes->channel(), 1);
    for (int pane = 0; pane < kPaneCount; ++pane)
        EXPECT_TRUE(panes->pane(pane)->hasPicture()) << pane;
    EXPECT_EQ(panes->pane(8)->frame().frameNumber + 1, panes->pane(9)->frame().frameNumber);
    const int middle = panes->pane(8)->frame().frameNumber;
    frame->playback().Next();
    EXPECT_EQ(panes->pane(8)->frame().frameNumber, middle + 1);
    EXPECT_EQ(panes->pane(7)->frame().frameNumber, middle);
    QTest::mouseClick(panes->pane(8), Qt::RightButton);
    settlePictures();
    EXPECT_EQ(panes->layout(), PaneLayoutKind::Grid);
    EXPECT_TRUE(panes->pane(0)->hasPicture());
}

// A copy is used so that deleting a file leaves the shared fixture card intact. The second event
// is listed but its file is removed before loading. The whole load then fails with one message: no
// drive is kept, not even the first event's, no progress is left and pane 0 stays empty.
TEST_F(ViewerFlowTest, AnEventWhoseDataFileWentAwayFailsAndLeavesNothingLoaded) {
    test::TempDir copy;
    const std::string root = copy.file("card");
    std::filesystem::copy(card_->root(), root, std::filesystem::copy_options::recursive);
    frame->openCard(root);
    const std::string chosen = frame->catalogue().lists().eventRows[1].path;
    std::filesystem::remove(chosen);
    fileList().setChecked(FileListKind::Event, 0, true);
    fileList().setChecked(FileListKind::Event, 1, true);
    frame->commands().loadTicked(FileListKind::Event);
    EXPECT_EQ(lastMessage(), "Event Loading Error");
    EXPECT_EQ(prompts.shown().back().caption, "EVENT File Loading");
    EXPECT_EQ(frame->session().driveCount(), 0);
    EXPECT_EQ(panel().loadedList()->count(), 0);
    EXPECT_FALSE(fileList().progressShown());
    EXPECT_FALSE(panel().panes()->pane(0)->hasPicture());
}

// A loaded log fills the graph from the log itself, with one sample per log record.
TEST_F(ViewerFlowTest, LoadingALogFillsTheGraphAndTheSearchListsItsRecords) {
    frame->openCard(card_->root());
    fileList().setChecked(FileListKind::Log, 0, true);
    frame->commands().loadTicked(FileListKind::Log);
    settlePictures();
    EXPECT_EQ(context.loadedKind.load(), LoadedKind::Log);
    EXPECT_EQ(panel().loadedList()->count(), 1);
    const GSensorData& graph = panel().graph()->data();
    ASSERT_FALSE(graph.empty());
    EXPECT_EQ(graph.source(), GSensorSource::Log);
    EXPECT_EQ(int(graph.samples().size()), frame->session().logRecordCount());
    // The front camera's picture of the first record's time stands beside the log.
    EXPECT_TRUE(panel().panes()->pane(0)->hasPicture());

    CPaneLogSearch* search = panel().logSearch();
    // With a speed threshold of 1, every hit's record must show at least 0.5 km/h. A non-numeric
    // threshold gives "Invalid value." and clears the hits, and searching again with 1 brings them
    // back.
    search->speedBox()->setChecked(true);
    search->speedEdit()->setText("1");
    search->RunSearch();
    ASSERT_FALSE(search->hits().empty());
    const auto records = frame->session().searchRecords();
    for (const LogSearchHit& hit : search->hits())
        EXPECT_GE(records[size_t(hit.fileIndex)][size_t(hit.recordIndex)].speedKmh, 0.5f);
    search->speedEdit()->setText("fast");
    search->RunSearch();
    EXPECT_EQ(lastMessage(), "Invalid value.");
    EXPECT_TRUE(search->hits().empty());
    search->speedEdit()->setText("1");
    search->RunSearch();
    const LogSearchHit last = search->hits().back();
    // Selecting the last hit moves the play clock to that record's time.
    frame->session().selectLogRecord(last.fileIndex, last.recordIndex);
    EXPECT_EQ(frame->session().clock().playTimeMs(),
              records[size_t(last.fileIndex)][size_t(last.recordIndex)].timeMs);
    // The log's recorder clock against GPS (the sample recorder keeps time).
    const std::vector<InfoRow>& rows = panel().logInfo()->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().label, "Clock against GPS");
    EXPECT_NE(rows.back().value.find(", clock error +0.000 s"), std::string::npos)
        << rows.back().value;
    // In a narrow pane the long row wraps: nothing is drawn at the pane's right edge.
    CPaneLogInfo* pane = panel().logInfo();
    // The pane is narrowed to 280 px and grabbed. Its four rightmost pixel columns are compared
    // with the top-right pixel, which is taken as the background; any pixel that differs counts as
    // text reaching the edge.
    pane->resize(280, pane->height());
    const QImage shot = pane->grab().toImage();
    const QRgb background = shot.pixel(shot.width() - 1, 0);
    int drawnAtTheEdge = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = shot.width() - 4; x < shot.width(); ++x)
            drawnAtTheEdge += shot.pixel(x, y) != background;
    EXPECT_EQ(drawnAtTheEdge, 0);
}

// Opening another folder unloads what was shown, and nothing of it stays on screen.
TEST_F(ViewerFlowTest, OpeningAnotherFolderLeavesNoReadingsOfTheEntryBefore) {
    // Reopening the same card after a load clears the drives, empties all six digits and resets
    // the info rows to placeholders: no file name and a dashed date.
    openAndLoadEvent();
    ASSERT_FALSE(panel().digit("DigitDateTime")->value().isEmpty());
    frame->openCard(card_->root());
    EXPECT_EQ(frame->session().driveCount(), 0);
    for (const char* digit :
         {"DigitDateTime", "DigitSpeed", "DigitX", "DigitY", "DigitZ", "DigitGps"})
        EXPECT_TRUE(panel().digit(digit)->value().isEmpty())
            << digit << " " << panel().digit(digit)->value().toStdString();
    const std::vector<InfoRow>& rows = panel().logInfo()->rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].value, ": ") << "no file named";
    EXPECT_EQ(rows[1].value, ": ----.--.-- --:--:--");
}

// The card's folder disappears while a recording is shown (no mount goes away): the window
// says so as for a removed card and lets everything go.
TEST_F(ViewerFlowTest, AVanishedCardFolderIsARemovedCard) {
    // The copied card folder is renamed away while the mount table stays the same. checkMountTable
    // must treat that as a removed card: one message, and the card and drives cleared. A second
    // check must not prompt again.
    test::TempDir copy;
    const std::string root = copy.file("card");
    std::filesystem::copy(card_->root(), root, std::filesystem::copy_options::recursive);
    frame->openCard(root);
    fileList().setChecked(FileListKind::Event, 0, true);
    frame->commands().loadTicked(FileListKind::Event);
    ASSERT_EQ(frame->session().driveCount(), 1);
    std::filesystem::rename(root, copy.file("moved"));
    frame->checkMountTable();
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(lastMessage(), "Media has been removed.");
    EXPECT_TRUE(frame->cardFolder().empty());
    EXPECT_EQ(frame->session().driveCount(), 0);
    EXPECT_EQ(panel().loadedList()->count(), 0);
    frame->checkMountTable();
    EXPECT_EQ(prompts.shown().size(), 1u) << "said once";
}

// Two logs that follow each other, driven at 35 to 45 km/h throughout: one run of speeds
// over 20, listed once, with the log and record indices as they are.
TEST_F(ViewerFlowTest, TheSpeedSearchRunsOnAcrossContiguousLogs) {
    // Two 60-second logs, numbered 1 and 2, start a minute apart, so the second begins where the
    // first ends. The 20 km/h threshold lies below every driven speed.
    test::TempDir folder;
    const std::string root = folder.file("card");
    samplecard::CardPlan plan;
    const SYSTEMTIME start = samplecard::makeLocalTime(2010, 5, 3, 12, 0, 0);
    plan.logs.push_back({1, start, 60});
    plan.logs.push_back({2, samplecard::makeLocalTime(2010, 5, 3, 12, 1, 0), 60});
    ASSERT_TRUE(samplecard::writeCard(root, plan, {}));
    frame->openCard(root);
    ASSERT_EQ(fileList().list(FileListKind::Log)->topLevelItemCount(), 2);
    fileList().setChecked(FileListKind::Log, 0, true);
    fileList().setChecked(FileListKind::Log, 1, true);
    frame->commands().loadTicked(FileListKind::Log);
    ASSERT_EQ(panel().loadedList()->count(), 2);

    CPaneLogSearch* search = panel().logSearch();
    search->speedBox()->setChecked(true);
    search->speedEdit()->setText("20");
    search->RunSearch();
    const auto records = frame->session().searchRecords();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_FALSE(records[1].empty());
    // The hit is expected at the first record of the first log that has a valid GPS fix, counted
    // as its index within that log.
    int firstPassing = 0;
    while (size_t(firstPassing) < records[0].size() && !records[0][size_t(firstPassing)].gpsValid)
        ++firstPassing;
    // Only one hit over the two logs means the run continued across their join. Its row shows hit
    // number 1, log index 0 and that record index.
    ASSERT_EQ(search->hits().size(), 1u) << "one run across both logs";
    QTreeWidgetItem* row = search->resultList()->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(0), "1");
    EXPECT_EQ(row->text(2), "0") << "the first log";
    EXPECT_EQ(row->text(3), QString::number(firstPassing)) << "the record's own index";
}

// The frame reads mounts from the fixture's mountTable through the lambda, so popping the card's
// entry takes its mount away. Two checks must yield only one message, and the card folder,
// catalogue, drives, lists, graph and panes must all be cleared.
TEST_F(ViewerFlowTest, RemovingTheOpenCardClearsTheLoadedDriveOnce) {
    mountTable.push_back({card_->root(), "vfat", "/dev/sdb1"});
    frame->setMountSource([this] { return mountTable; });
    openAndLoadEvent();
    ASSERT_EQ(frame->session().driveCount(), 1);
    mountTable.pop_back();
    frame->checkMountTable();
    frame->checkMountTable();
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(lastMessage(), "Media has been removed.");
    EXPECT_TRUE(frame->cardFolder().empty());
    EXPECT_TRUE(frame->catalogue().GetCardFolder().empty());
    EXPECT_EQ(frame->session().driveCount(), 0);
    EXPECT_EQ(fileList().rowCount(FileListKind::Event), 0);
    EXPECT_EQ(panel().loadedList()->count(), 0);
    EXPECT_TRUE(panel().graph()->data().empty());
    EXPECT_FALSE(panel().panes()->pane(0)->hasPicture());
}

TEST_F(ViewerFlowTest, ACardRemovedWhileCheckDiskRunsIsIgnored) {
    mountTable.push_back({card_->root(), "vfat", "/dev/sdb1"});
    frame->setMountSource([this] { return mountTable; });
    frame->openCard(card_->root());
    // While check disk is marked running, the missing mount gives no prompt and the card stays
    // open.
    frame->setCheckDiskRunning(1);
    mountTable.pop_back();
    frame->checkMountTable();
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(frame->cardFolder(), card_->root());
}

// The drag-enter and drop events are sent straight to the frame, carrying the card folder as a
// local file URL. The frame must accept the enter and open the folder on the drop.
TEST_F(ViewerFlowTest, ADroppedCardFolderIsOpened) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(card_->root()))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    EXPECT_EQ(frame->cardFolder(), card_->root());
    EXPECT_GT(fileList().rowCount(FileListKind::Event), 0);
}

// set.ini is read first and written back before the check, because the card is shared by these
// tests. The shown value is taken before that restore. The catalogue starts with pulse type -1.
TEST_F(ViewerFlowTest, ASavedCarPulseTypeIsWhatPrintingShowsAtOnce) {
    GuiTools tools(*frame);
    frame->setTools(&tools);
    frame->openCard(card_->root());
    std::string setIni = card_->root() + "/config/set.ini";
    std::string before = test::readFile(setIni);
    ASSERT_EQ(frame->catalogue().carPulseType(), -1);
    // The user picks pulse type 3, presses OK and answers "Save current setting ?" with OK.
    prompts.answers["SaveCurSetting"] = Answer::Ok;
    // Polls every 50 ms while runGuarded blocks inside the modal setting dialog. It picks the item
    // whose data is 3, then accepts.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<CDlgSetting*>(modal)) {
            dialog->carPulseList()->setCurrentIndex(dialog->carPulseList()->findData(3));
            // Queued, as a click would be: OK's own question needs this timer again.
            QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
        }
    });
    user.start(50);
    frame->commands().runGuarded(GuardedCommand::DeviceSetting);
    user.stop();
    int shown = frame->catalogue().carPulseType();  // what the data sheets print
    test::writeFile(setIni, before);                // the card is shared by these tests
    EXPECT_EQ(shown, 3);
}

// The export and device commands open their dialogs over what is loaded; the GPX and CSV
// conversions ask for the file to write first.
struct ToolDialogCase {
    GuardedCommand command;
    FileListKind loaded;
    const char* dialogClass;  // none: the file chooser
};

class ToolDialogTest : public ViewerFlowTest,
                       public ::testing::WithParamInterface<ToolDialogCase> {};

// Loads row 0 of the given kind. A 50 ms timer then records the class name of whatever modal is up
// and closes it while the command runs.
TEST_P(ToolDialogTest, OpensItsDialogOverTheLoadedContent) {
    GuiTools tools(*frame);
    frame->setTools(&tools);
    frame->openCard(card_->root());
    fileList().setChecked(GetParam().loaded, 0, true);
    frame->commands().loadTicked(GetParam().loaded);
    ASSERT_GT(panel().loadedList()->count(), 0);

    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->metaObject()->className();
            modal->close();
        }
    });
    closer.start(50);
    // A nullopt answer stands for a cancelled file chooser, so the command stops after asking once
    // and opens no dialog.
    if (!GetParam().dialogClass) prompts.files.push_back(std::nullopt);  // cancelled
    frame->commands().runGuarded(GetParam().command);
    closer.stop();
    if (GetParam().dialogClass) {
        EXPECT_EQ(shown.toStdString(), GetParam().dialogClass);
    } else {
        EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        EXPECT_EQ(prompts.countOf(test::ScriptedPrompts::Kind::File), 1u);
    }
    // Neither a "not available" status nor any message may appear, so each command really ran over
    // its content.
    EXPECT_FALSE(frame->statusBar()->currentMessage().contains("not available"));
    EXPECT_TRUE(prompts.shown().empty()) << lastMessage();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ToolDialogTest,
    ::testing::Values(
        ToolDialogCase{GuardedCommand::SaveAvi, FileListKind::Event, "dl::CDlgSaveAVI"},
        ToolDialogCase{GuardedCommand::SaveJpeg, FileListKind::Event, "dl::CDlgSaveJpeg"},
        ToolDialogCase{GuardedCommand::Print, FileListKind::Event, "dl::CDlgSaveJpeg"},
        // Every print starts with "Print Images", whatever is loaded (a log prints its report
        // whatever the vendor kind: the manual and the command line agree).
        ToolDialogCase{GuardedCommand::Print, FileListKind::Memo, "dl::CDlgSaveJpeg"},
        ToolDialogCase{GuardedCommand::Print, FileListKind::Log, "dl::CDlgSaveJpeg"},
        ToolDialogCase{GuardedCommand::ConvertKml, FileListKind::Log, "dl::CDlgSaveKml"},
        ToolDialogCase{GuardedCommand::Backup, FileListKind::Event, "dl::CDlgBackup"},
        ToolDialogCase{GuardedCommand::DeviceSetting, FileListKind::Event, "dl::CDlgSetting"},
        ToolDialogCase{GuardedCommand::ConvertGpx, FileListKind::Log, nullptr},
        ToolDialogCase{GuardedCommand::ConvertCsv, FileListKind::Event, nullptr},
        ToolDialogCase{GuardedCommand::EvidencePack, FileListKind::Event, nullptr}));

// Printing memos or logs: "Print Images" first (nothing to choose there), then the preview.
class PrintStepsTest : public ViewerFlowTest, public ::testing::WithParamInterface<FileListKind> {};

// The timer records each modal in turn, clicks the button labelled Save in the save dialog and
// closes anything else. The recorded order must be the save dialog, then the print preview, and
// nothing more.
TEST_P(PrintStepsTest, PrintImagesComesBeforeThePreview) {
    GuiTools tools(*frame);
    frame->setTools(&tools);
    frame->openCard(card_->root());
    fileList().setChecked(GetParam(), 0, true);
    frame->commands().loadTicked(GetParam());
    ASSERT_GT(panel().loadedList()->count(), 0);

    std::vector<std::string> shown;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        shown.push_back(modal->metaObject()->className());
        QPushButton* save = nullptr;
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Save") save = button;
        if (shown.back() == "dl::CDlgSaveJpeg" && save)
            save->click();
        else
            modal->close();
    });
    stepper.start(50);
    frame->commands().runGuarded(GuardedCommand::Print);
    stepper.stop();
    EXPECT_EQ(shown, (std::vector<std::string>{"dl::CDlgSaveJpeg", "dl::CDlgPrintPreview"}));
    EXPECT_TRUE(prompts.shown().empty()) << lastMessage();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintStepsTest,
                         ::testing::Values(FileListKind::Memo, FileListKind::Log),
                         [](const ::testing::TestParamInfo<FileListKind>& info) {
                             // Gives the two instances readable names in place of the enum's
                             // values.
                             return info.param == FileListKind::Memo ? "Memos" : "Logs";
                         });

}  // namespace
}  // namespace dl
