// The main window driven as a user would: the menu, the command guards, the keys, a
// dropped folder, the removed card and the remembered window placement.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include "common/TestSupport.h"
#include "control/CGSensorControl.h"
#include "control/CPaneLogSearch.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainMenu.h"
#include "platform/ProfileFile.h"
#include "support/ScriptedPrompts.h"

namespace dl {
namespace {

class RecordingPlayback : public PlaybackPort {
  public:
    bool available() const override { return true; }
    PlayState playState() const override { return state; }
    void Play() override { calls.push_back("Play"), state = PlayState::Forward; }
    void Back() override { calls.push_back("Back"); }
    void FastForward() override { calls.push_back("FastForward"); }
    void FastBackward() override { calls.push_back("FastBackward"); }
    void Pause() override { calls.push_back("Pause"), state = PlayState::Stopped; }
    void Stop() override { calls.push_back("Stop"), state = PlayState::Stopped; }
    void Next() override { calls.push_back("Next"); }
    void Previous() override { calls.push_back("Previous"); }
    void VolumeDown() override { calls.push_back("VolumeDown"); }
    void VolumeUp() override { calls.push_back("VolumeUp"); }
    void Mute() override { calls.push_back("Mute"); }
    std::vector<std::string> calls;
    PlayState state = PlayState::Stopped;
};

class MainFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
        frame = makeFrame();
    }

    std::unique_ptr<CMainFrame> makeFrame() {
        auto made = std::make_unique<CMainFrame>(context, SkinDescription{},
                                                 AppFonts::fromSystemFont(QFont()));
        made->setPrompts(&prompts);
        made->setPlayback(&playback);
        made->setMountSource([this] { return mountTable; });
        return made;
    }

    void trigger(const char* key) {
        QAction* action = frame->menu().action(key);
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
    }

    void showActive() {
        frame->show();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    std::string lastMessage() const {
        return prompts.shown().empty() ? std::string() : prompts.shown().back().text;
    }

    test::TempDir config;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    test::ScriptedPrompts prompts{context.texts};
    RecordingPlayback playback;
    std::vector<MountEntry> mountTable{{"/", "ext4", "/dev/root"}};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, TheMenuHasEveryItemWithItsLanguageText) {
    std::vector<std::string> keys = MainMenu::itemKeys();
    EXPECT_EQ(keys.size(), 60u);
    for (const auto& key : keys) {
        QAction* action = frame->menu().action(key);
        ASSERT_NE(action, nullptr) << key;
        QString shown = action->text().section('\t', 0, 0);
        EXPECT_EQ(shown.toStdString(), context.texts.text("PullDownMenu", key, "?")) << key;
    }
    QStringList titles;
    for (QAction* top : frame->menuBar()->actions())
        titles << top->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Play", "&Tool", "&Help"}));
    EXPECT_EQ(frame->menu().action("FileSelectFolder")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(frame->menu().action("PlayPlay")->text().endsWith("\tSpace"));
}

TEST_F(MainFrameTest, ATranslatedMenuItemIsShown) {
    test::TempDir program;
    test::writeFile(program.file("rovududolang_kr.ini"),
                    "[PullDownMenu]\nFileExit=Kkeutnaegi(&X)\n");
    context.texts = LanguageTable::choose(program.path());
    auto translated = makeFrame();
    EXPECT_EQ(translated->menu().action("FileExit")->text(), "Kkeutnaegi(&X)");
    EXPECT_EQ(translated->menu().action("FileList")->text(), "Display File List(&F)");
}

TEST_F(MainFrameTest, EveryCommandGuardShowsItsMessageWithNothingLoaded) {
    struct Row {
        const char* key;
        const char* caption;
        const char* message;
    };
    const Row rows[] = {{"ToolSaveJpg", "Save images as Jpeg", "No Event is loaded"},
                        {"ToolSaveAvi", "Save as AVI", "No Event is loaded"},
                        {"FilePrint", "Print Images", "No Event is loaded"},
                        {"ToolBackup", "Backup", "No Event is loaded"},
                        {"ToolConvertKml", "Convert to KML", "No Log is loaded."}};
    for (const auto& row : rows) {
        prompts.prompts.clear();
        trigger(row.key);
        ASSERT_EQ(prompts.shown().size(), 1u) << row.key;
        EXPECT_EQ(prompts.shown()[0].caption, row.caption);
        EXPECT_EQ(prompts.shown()[0].text, row.message);
    }
}

TEST_F(MainFrameTest, DeviceSettingWithoutACardAsksForTheFolderFirst) {
    prompts.folders.push_back(std::nullopt);  // the user cancels the chooser
    trigger("ToolSetting");
    EXPECT_EQ(prompts.countOf(test::ScriptedPrompts::Kind::Folder), 1u);
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(MainFrameTest, LoadingWithoutTickedRowsNamesTheList) {
    trigger("FileLoadLog");
    EXPECT_EQ(lastMessage(), "No Log is selected");
    EXPECT_EQ(prompts.shown().back().caption, "LOG File Loading");
    showActive();
    QTest::keyClick(frame.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(lastMessage(), "No Event is selected");
}

TEST_F(MainFrameTest, PlaybackKeysReachThePlayClock) {
    showActive();
    frame->setFocus();
    QTest::keyClick(frame.get(), Qt::Key_Space);
    QTest::keyClick(frame.get(), Qt::Key_Space);
    QTest::keyClick(frame.get(), Qt::Key_Right);
    QTest::keyClick(frame.get(), Qt::Key_Left);
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"Play", "Pause", "Next", "Previous"}));
    // A text field keeps its keys.
    QLineEdit* threshold = frame->panel()->logSearch()->speedEdit();
    frame->panel()->logTabs()->setCurrentIndex(1);
    threshold->setFocus();
    QTest::keyClick(threshold, Qt::Key_Space);
    EXPECT_EQ(playback.calls.size(), 4u);
}

TEST_F(MainFrameTest, F11EnlargesTheHighlightedChannelAndReturns) {
    showActive();
    CWndPanePanel* panes = frame->panel()->panes();
    QTest::mouseClick(panes->pane(2), Qt::LeftButton);
    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_EQ(panes->layout(), PaneLayoutKind::Single);
    EXPECT_EQ(panes->channel(), 2);
    QTest::keyClick(frame.get(), Qt::Key_F11);
    EXPECT_EQ(panes->layout(), PaneLayoutKind::Grid);
}

TEST_F(MainFrameTest, LayoutMenuAndGraphScales) {
    trigger("ViewLayoutSingle2");
    EXPECT_EQ(frame->panel()->panes()->layout(), PaneLayoutKind::Single);
    EXPECT_EQ(frame->panel()->panes()->channel(), 1);
    trigger("ViewLayoutThumb");  // nothing shown: refused
    EXPECT_EQ(frame->panel()->panes()->layout(), PaneLayoutKind::Single);
    trigger("ViewLayoutQuad");
    EXPECT_EQ(frame->panel()->panes()->layout(), PaneLayoutKind::Grid);
    trigger("ViewGSgraphScale1");
    EXPECT_EQ(frame->panel()->graph()->data().zoomLevel(), 1);
    EXPECT_FLOAT_EQ(frame->panel()->graph()->data().upperLimit(), 4.0f);
}

TEST_F(MainFrameTest, TheWindowRemembersItsSizeAndPlace) {
    frame->resize(1100, 700);
    frame->close();
    std::string file = context.settings.settingsFile();
    EXPECT_EQ(ProfileFile::readInt(file, "Window", "Width", 0), 1100);
    auto again = makeFrame();
    EXPECT_EQ(again->size(), QSize(1100, 700));
}

}  // namespace
}  // namespace dl
