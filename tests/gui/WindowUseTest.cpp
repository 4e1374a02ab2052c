// The window used as a newcomer uses it: rows load from the highlight, a double-click or
// Enter; a folder that is not a card leaves the open card alone; the lists agree on a
// recording's length.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/gui/CMainBackPanel.h"
#include "app/gui/CMainFrame.h"
#include "app/gui/MainCommands.h"
#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CWndSearch.h"

namespace dl {
namespace {

class WindowUseTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::setTimeZone("UTC");
        card_ = new test::SampleCard();
    }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    void SetUp() override {
        AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
        frame = std::make_unique<CMainFrame>(context, SkinDescription{},
                                             AppFonts::fromSystemFont(QFont()));
        frame->setMessageSink(&messages);
        frame->setMountSource([this] { return mountTable; });
        frame->resize(1280, 800);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->openCard(card_->root());
    }

    CMainBackPanel& panel() { return *frame->panel(); }
    CWndSearch& fileList() { return *panel().fileList(); }
    QTreeWidget* events() { return fileList().list(FileListKind::Event); }

    // The entry number each loaded line starts with (" 3,  2012.05.01 ...").
    std::vector<QString> loadedNumbers() {
        std::vector<QString> numbers;
        for (int i = 0; i < panel().loadedList()->count(); ++i)
            numbers.push_back(panel().loadedList()->item(i)->text().section(',', 0, 0).trimmed());
        return numbers;
    }
    QString eventNumber(int row) { return events()->topLevelItem(row)->text(0); }

    QString lastMessage() const {
        return messages.messages.empty() ? QString() : messages.messages.back().text;
    }

    static test::SampleCard* card_;
    test::TempDir config;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    RecordingMessageSink messages;
    std::vector<MountEntry> mountTable{{"/", "ext4", "/dev/root"}};
    std::unique_ptr<CMainFrame> frame;
};

test::SampleCard* WindowUseTest::card_ = nullptr;

// How a user asks for the highlighted row 1 to be loaded.
enum class LoadGesture { LoadButton, DoubleClick, EnterKey };

struct GestureCase {
    const char* name;
    LoadGesture gesture;
};

void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

// Press, release, double-click, release: what the window system hands a view for a
// double-click.
void doubleClick(QWidget* target, QPoint at) {
    const QPointF local(at), global(target->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

class LoadGestureTest : public WindowUseTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(LoadGestureTest, LoadsTheHighlightedRowWithNothingTicked) {
    ASSERT_GE(events()->topLevelItemCount(), 2);
    QTreeWidgetItem* row = events()->topLevelItem(1);
    events()->setCurrentItem(row);
    events()->setFocus();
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
    EXPECT_TRUE(messages.messages.empty()) << lastMessage().toStdString();
    EXPECT_EQ(loadedNumbers(), std::vector<QString>{eventNumber(1)});
    // Loading is not ticking: the check boxes stay as they were.
    EXPECT_TRUE(fileList().checkedRows(FileListKind::Event).empty());
}

INSTANTIATE_TEST_SUITE_P(Gestures, LoadGestureTest,
                         ::testing::Values(GestureCase{"LoadButton", LoadGesture::LoadButton},
                                           GestureCase{"DoubleClick", LoadGesture::DoubleClick},
                                           GestureCase{"EnterKey", LoadGesture::EnterKey}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowUseTest, TickedRowsWinOverTheHighlightAndNeitherSaysSo) {
    frame->commands().loadTicked(FileListKind::Event);
    EXPECT_EQ(lastMessage(), "No Event is selected");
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
    int asked = 0;
    frame->setFolderChooser([&] {
        ++asked;
        return notACard.path();
    });
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The window takes the keys again once the loading dialog or the message closed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(asked, attempt);
        EXPECT_EQ(lastMessage(), "Invalid drive recorder folder.");
        EXPECT_EQ(frame->cardFolder(), card_->root());
        EXPECT_EQ(fileList().rowCount(FileListKind::Event), eventRows);
        EXPECT_EQ(panel().loadedList()->count(), 1);
    }
}

TEST_F(WindowUseTest, TheLoadedListGivesAGroupTheLengthTheFileListGivesIt) {
    QTreeWidget* normals = fileList().list(FileListKind::Normal);
    for (int row = 0; row < normals->topLevelItemCount(); ++row) {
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

}  // namespace
}  // namespace dl
