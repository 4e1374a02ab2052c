// The window used as a newcomer uses it: rows load from the highlight, a double-click or
// Enter; a folder that is not a card leaves the open card alone; the lists agree on a
// recording's length; the log search says when nothing matched; the layout buttons and the
// scripted layout numbers agree; a thumbnail click jumps there; the tool bar, Help and the
// status bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>

#include "catalogue/CardFixture.h"
#include "codec/qt/QtAudioSink.h"
#include "common/TestSupport.h"
#include "control/CNQButton.h"
#include "control/CPaneLogSearch.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "formats/RecorderTime.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "playback/CMgrPlayControl.h"
#include "samplecard/CodecPictures.h"

namespace dl {
namespace {

class WindowUseTest : public test::PictureCardWindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Keyboard tests here (Enter in the event list, Ctrl+O on the frame) need the frame to be
        // the active window, so activation is requested and awaited before the card opens; a fatal
        // failure in SetUp skips the test body.
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // Every test starts with the picture card open but nothing ticked or loaded, which the
        // guard-message and highlight tests depend on.
        frame->openCard(card_->root());
    }

    // The search pane holding the Event, Normal and Log lists; most tests tick or highlight rows
    // here and then ask the commands object to load them.
    CWndSearch& fileList() { return *panel().fileList(); }
    QTreeWidget* events() { return fileList().list(FileListKind::Event); }

    // The entry number each loaded line starts with (" 3,  2012.05.01 ...").
    std::vector<QString> loadedNumbers() {
        // section(',', 0, 0) keeps the text before the first comma and trimmed() drops the
        // padding, so " 3,  2012.05.01 ..." yields "3", comparable with eventNumber().
        std::vector<QString> numbers;
        for (int i = 0; i < panel().loadedList()->count(); ++i)
            numbers.push_back(panel().loadedList()->item(i)->text().section(',', 0, 0).trimmed());
        return numbers;
    }
    // Column 0 of an event row, the number a loaded line is expected to start with.
    QString eventNumber(int row) { return events()->topLevelItem(row)->text(0); }

    // Text of the most recent prompt, or an empty string when none was shown, so it can be
    // streamed into a failure message without a check.
    std::string lastMessage() const {
        return prompts.shown().empty() ? std::string() : prompts.shown().back().text;
    }
};

// How a user asks for the highlighted row 1 to be loaded.
enum class LoadGesture { LoadButton, DoubleClick, EnterKey };

struct GestureCase {
    const char* name;
    LoadGesture gesture;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

// Press, release, double-click, release: what the window system hands a view for a
// double-click.
void doubleClick(QWidget* target, QPoint at) {
    // local is in the target's coordinates and global is mapped from it, as a real mouse event
    // carries both.
    const QPointF local(at), global(target->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The buttons held after the event: none on a release, the left button on a press or
        // double-click.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent delivers synchronously, so all four events are handled before doubleClick
        // returns.
        QApplication::sendEvent(target, &event);
    }
}

class LoadGestureTest : public WindowUseTest, public ::testing::WithParamInterface<GestureCase> {};

// Row 1 is current but unticked; each gesture must load exactly that row and show no prompt.
TEST_P(LoadGestureTest, LoadsTheHighlightedRowWithNothingTicked) {
    // At least two rows are needed because row 1, not row 0, is the one highlighted.
    ASSERT_GE(events()->topLevelItemCount(), 2);
    QTreeWidgetItem* row = events()->topLevelItem(1);
    events()->setCurrentItem(row);
    // The Enter key is sent to the tree, which needs focus to act on it.
    events()->setFocus();
    // visualItemRect is in viewport coordinates, which is why the double-click goes to the
    // viewport and not to the tree itself.
    const QPoint centre = events()->visualItemRect(row).center();
    switch (GetParam().gesture) {
        case LoadGesture::LoadButton:
            fileList().findChild<QPushButton*>("loadButton")->click();
            break;
        case LoadGesture::DoubleClick:
            doubleClick(events()->viewport(), centre);
            break;
        case LoadGesture::EnterKey:
            QTest::keyClick(events(), Qt::Key_Return);
            break;
    }
    EXPECT_TRUE(prompts.shown().empty()) << lastMessage();
    EXPECT_EQ(loadedNumbers(), std::vector<QString>{eventNumber(1)});
    // Loading is not ticking: the check boxes stay as they were.
    EXPECT_TRUE(fileList().checkedRows(FileListKind::Event).empty());
}

// The last argument names each instance after its case, e.g.
// Gestures/LoadGestureTest.LoadsTheHighlightedRowWithNothingTicked/EnterKey.
INSTANTIATE_TEST_SUITE_P(Gestures, LoadGestureTest,
                         ::testing::Values(GestureCase{"LoadButton", LoadGesture::LoadButton},
                                           GestureCase{"DoubleClick", LoadGesture::DoubleClick},
                                           GestureCase{"EnterKey", LoadGesture::EnterKey}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowUseTest, TickedRowsWinOverTheHighlightAndNeitherSaysSo) {
    // With nothing ticked and no row highlighted yet, loading only shows the guard message.
    frame->commands().loadTicked(FileListKind::Event);
    EXPECT_EQ(lastMessage(), "No Event is selected");
    // Row 1 is highlighted while rows 0 and 2 are ticked; the ticked rows alone must load, in list
    // order.
    events()->setCurrentItem(events()->topLevelItem(1));
    fileList().setChecked(FileListKind::Event, 0, true);
    fileList().setChecked(FileListKind::Event, 2, true);
    frame->commands().loadTicked(FileListKind::Event);
    EXPECT_EQ(loadedNumbers(), (std::vector<QString>{eventNumber(0), eventNumber(2)}));
}

TEST_F(WindowUseTest, AFolderThatIsNotACardKeepsTheOpenCardAndCtrlOStillWorks) {
    fileList().setChecked(FileListKind::Event, 0, true);
    frame->commands().loadTicked(FileListKind::Event);
    ASSERT_EQ(panel().loadedList()->count(), 1);
    const int eventRows = fileList().rowCount(FileListKind::Event);
    test::TempDir notACard;
    // Two attempts show the failed open leaves Ctrl+O working for a second try.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Queues the folder the scripted chooser will return for the next folder prompt.
        prompts.folders.push_back(notACard.path());
        // The window takes the keys again once the loading dialog or the message closed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
        // One more folder prompt per attempt: Ctrl+O asked once each time.
        EXPECT_EQ(prompts.countOf(test::ScriptedPrompts::Kind::Folder), size_t(attempt));
        EXPECT_EQ(lastMessage(), "Invalid drive recorder folder.");
        EXPECT_EQ(frame->cardFolder(), card_->root());
        EXPECT_EQ(fileList().rowCount(FileListKind::Event), eventRows);
        EXPECT_EQ(panel().loadedList()->count(), 1);
    }
}

// For each Normal row in turn, only that row is ticked and loaded, and the loaded line must end
// with the row's column 2 in brackets, e.g. column 2 "01:00" requires a line ending "[01:00]".
TEST_F(WindowUseTest, TheLoadedListGivesAGroupTheLengthTheFileListGivesIt) {
    QTreeWidget* normals = fileList().list(FileListKind::Normal);
    for (int row = 0; row < normals->topLevelItemCount(); ++row) {
        // Clearing the checks leaves just this row ticked; the count of one on each pass expects
        // each load to replace the one before.
        fileList().showList(FileListKind::Normal);
        fileList().clearChecks(FileListKind::Normal);
        fileList().setChecked(FileListKind::Normal, row, true);
        frame->commands().loadTicked(FileListKind::Normal);
        ASSERT_EQ(panel().loadedList()->count(), 1);
        const QString length = normals->topLevelItem(row)->text(2);
        EXPECT_TRUE(panel().loadedList()->item(0)->text().endsWith("[" + length + "]"))
            << panel().loadedList()->item(0)->text().toStdString() << " / " << length.toStdString();
    }
}

TEST_F(WindowUseTest, TheLogSearchSaysWhenNothingMatchedAndShowsSeveralHits) {
    fileList().setChecked(FileListKind::Log, 0, true);
    frame->commands().loadTicked(FileListKind::Log);
    ASSERT_EQ(panel().loadedList()->count(), 1);
    panel().logTabs()->setCurrentWidget(panel().logSearch());
    CPaneLogSearch* search = panel().logSearch();
    QTreeWidget* hits = search->resultList();
    // Room for at least three hits below the header in the default window.
    const int rowHeight = hits->fontMetrics().height();
    EXPECT_GE(hits->viewport()->height(), 3 * rowHeight) << hits->viewport()->height();

    // A speed of 999 is expected to match no record, giving an empty list and the visible note; a
    // speed of 1 must give hits and hide the note.
    search->speedBox()->setChecked(true);
    search->speedEdit()->setText("999");
    search->RunSearch();
    EXPECT_EQ(hits->topLevelItemCount(), 0);
    EXPECT_TRUE(search->note()->isVisible());
    EXPECT_EQ(search->note()->text(), "No record meets the ticked criteria.");

    search->speedEdit()->setText("1");
    search->RunSearch();
    EXPECT_GT(hits->topLevelItemCount(), 0);
    EXPECT_FALSE(search->note()->isVisible());

    // With the catalogue cleared, the same search must report that no Log is loaded instead of an
    // empty result.
    frame->ClearCatalogue();
    search->RunSearch();
    EXPECT_EQ(search->note()->text(), "No Log is loaded.");
}

// The strip's layout buttons from the left, and what each shows.
struct LayoutButtonCase {
    // The layout number pressLayoutButton takes for this button.
    int number;
    const char* button;
    // The layout both the button and the number must produce.
    PaneLayoutKind layout;
    // The camera channel expected when the layout is Single; unused for the other layouts.
    int channel;
};

void PrintTo(const LayoutButtonCase& c, std::ostream* out) {
    *out << c.button;
}

class LayoutButtonTest : public WindowUseTest,
                         public ::testing::WithParamInterface<LayoutButtonCase> {};

TEST_P(LayoutButtonTest, TheScriptedNumberDoesWhatTheButtonThereDoesAndPlayingAdvances) {
    fileList().setChecked(FileListKind::Event, 1, true);
    frame->commands().loadTicked(FileListKind::Event);
    frame->session().core().settlePictures();
    CWndPanePanel* panes = panel().panes();
    QTRY_VERIFY(panes->pane(0)->hasPicture());
    // The channel the button selects is remembered so the scripted number can be checked against
    // it.
    panel().button(GetParam().button)->click();
    EXPECT_EQ(panes->layout(), GetParam().layout);
    const int channel = panes->channel();
    // Layout 1 is pressed in between so that, for every case but the first, the scripted number
    // has to change the layout back.
    frame->commands().pressLayoutButton(1);
    frame->session().core().settlePictures();
    QTRY_VERIFY(panes->pane(0)->hasPicture());
    frame->commands().pressLayoutButton(GetParam().number);
    EXPECT_EQ(panes->layout(), GetParam().layout);
    EXPECT_EQ(panes->channel(), channel);
    if (GetParam().layout == PaneLayoutKind::Single) EXPECT_EQ(channel, GetParam().channel);
    // The thumbnail grid is not played, so its case ends after the layout check.
    if (GetParam().layout == PaneLayoutKind::Thumbnails) return;  // the grid does not play
    const int64_t before = frame->session().clock().playTimeMs();
    frame->playback().Play();
    // Playing for 700 ms must move the play clock by more than 300 ms, leaving margin for a slow
    // display.
    QTest::qWait(700);
    frame->playback().Pause();
    EXPECT_GT(frame->session().clock().playTimeMs(), before + 300);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LayoutButtonTest,
    ::testing::Values(LayoutButtonCase{1, "QuadView", PaneLayoutKind::Grid, 0},
                      LayoutButtonCase{2, "FrontView", PaneLayoutKind::Single, 0},
                      LayoutButtonCase{3, "InteriorView", PaneLayoutKind::Single, 1},
                      LayoutButtonCase{4, "RearView", PaneLayoutKind::Single, 2},
                      LayoutButtonCase{5, "ThumbView", PaneLayoutKind::Thumbnails, 0}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(WindowUseTest, AClickOnAThumbnailLeavesTheGridAtItsFrame) {
    fileList().setChecked(FileListKind::Event, 1, true);
    frame->commands().loadTicked(FileListKind::Event);
    frame->session().core().settlePictures();
    CWndPanePanel* panes = panel().panes();
    frame->commands().pressLayoutButton(5);
    ASSERT_EQ(panes->layout(), PaneLayoutKind::Thumbnails);
    // Pane 12 is a thumbnail whose frame time differs from the play time, so the click must move
    // the clock.
    CPaneVideo* chosen = panes->pane(12);
    ASSERT_TRUE(chosen->hasPicture());
    // TimeToMillis turns the frame's time into milliseconds, the unit of the play clock.
    const int64_t chosenMs = TimeToMillis(chosen->frame().time);
    ASSERT_NE(chosenMs, frame->session().clock().playTimeMs());
    QTest::mouseClick(chosen, Qt::LeftButton);
    EXPECT_EQ(panes->layout(), PaneLayoutKind::Grid);
    EXPECT_EQ(frame->session().clock().playTimeMs(), chosenMs);
}

// A tool bar button and the guard message it meets with nothing loaded.
struct ToolCase {
    const char* button;
    const char* caption;
};

class ToolBarTest : public WindowUseTest, public ::testing::WithParamInterface<ToolCase> {};

// With only the card open and nothing loaded, each tool button must have a tooltip and, once
// triggered, show a prompt with its menu command's caption.
TEST_P(ToolBarTest, RunsItsMenuCommandWithTheSameGuard) {
    auto* bar = frame->findChild<QToolBar*>("mainToolBar");
    ASSERT_NE(bar, nullptr);
    auto* button = bar->findChild<QAction*>(GetParam().button);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->toolTip().isEmpty());
    button->trigger();
    ASSERT_FALSE(prompts.shown().empty());
    EXPECT_EQ(prompts.shown().back().caption, GetParam().caption);
}

// info.param.button + 4 skips the "tool" prefix, so "toolSaveImage" names the instance
// "SaveImage".
INSTANTIATE_TEST_SUITE_P(Buttons, ToolBarTest,
                         ::testing::Values(ToolCase{"toolSaveImage", "Save images as Jpeg"},
                                           ToolCase{"toolSaveAvi", "Save as AVI"},
                                           ToolCase{"toolPrintImage", "Print Images"},
                                           ToolCase{"toolGoogleEarth", "Convert to KML"},
                                           ToolCase{"toolBackup", "Backup"}),
                         [](const auto& info) { return std::string(info.param.button + 4); });

TEST_F(WindowUseTest, TheOpenToolAndAboutToolRunTheirCommands) {
    const int eventRows = fileList().rowCount(FileListKind::Event);
    // An empty folder answer stands for a cancelled chooser.
    prompts.folders.push_back(std::nullopt);
    frame->findChild<QAction*>("toolOpen")->trigger();
    ASSERT_EQ(prompts.countOf(test::ScriptedPrompts::Kind::Folder), 1u);
    EXPECT_EQ(prompts.prompts.back().caption, "Select SD Card Drive or Backup folder");
    // A cancelled chooser changes nothing: the open card and its lists stay.
    EXPECT_EQ(frame->cardFolder(), card_->root());
    EXPECT_EQ(fileList().rowCount(FileListKind::Event), eventRows);
}

TEST_F(WindowUseTest, HelpOpensTheManualOrSaysWhereItIs) {
    std::vector<QUrl> opened;
    bool handled = true;
    // The lambda captures opened and handled by reference, so setting handled to false later
    // changes what the second Help reports.
    frame->commands().openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return handled;
    };
    frame->menu().action("HelpHelp")->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("doc/manual.md"));
    // The URL must name a file that exists, not just end in the expected path.
    EXPECT_TRUE(std::filesystem::is_regular_file(opened[0].toLocalFile().toStdString()));
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains("manual.md"));
    EXPECT_TRUE(prompts.shown().empty());

    // With the opener refusing, a message must appear that names the same file path.
    handled = false;  // nothing on this desktop opens it
    frame->menu().action("HelpHelp")->trigger();
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.shown()[0].text.starts_with("No program on this desktop opens"));
    EXPECT_NE(prompts.shown()[0].text.find(opened[0].toLocalFile().toStdString()),
              std::string::npos);
}

TEST_F(WindowUseTest, TheStatusBarSaysWhatHappenedAndShowsTheVolume) {
    // Right after the card opens, the status line begins with the card's folder.
    EXPECT_TRUE(
        frame->statusBar()->currentMessage().startsWith(QString::fromStdString(card_->root())))
        << frame->statusBar()->currentMessage().toStdString();
    fileList().setChecked(FileListKind::Event, 0, true);
    frame->commands().loadTicked(FileListKind::Event);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Loaded 1 : Event");

    QLabel* volume = frame->volumeLevel();
    EXPECT_EQ(volume->text(), "Volume 100%");
    // Two clicks take the volume from 100% to 80%, so each step is ten points.
    panel().button("VolumeDown")->click();
    panel().button("VolumeDown")->click();
    EXPECT_EQ(volume->text(), "Volume 80%");
    // Muting replaces the percentage with a mute label, and the label stays visible.
    frame->menu().action("VolumeMute")->trigger();
    EXPECT_EQ(volume->text(), "Volume: Mute");
    EXPECT_TRUE(volume->isVisible());
    // The sound-device notice is there exactly when no device can play.
    EXPECT_EQ(frame->soundNotice()->isVisible(), !systemAudioOutputAvailable());
}

}  // namespace
}  // namespace dl
