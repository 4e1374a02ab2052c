// Every command of the window can be reached from the keyboard: each menu item has a
// mnemonic that no other item of its menu shares, the main commands have shortcuts that
// no other action of the window uses and that run them, and each tool-bar button runs a
// command that a menu item runs too.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "catalogue/CardFixture.h"
#include "control/CPaneLogSearch.h"
#include "control/CWndSearch.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"

namespace dl {
namespace {

class WindowKeyboardTest : public test::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        QApplication::setActiveWindow(frame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // Commands that would open a folder chooser, a browser or a modal box.
        prompts.cancelChoosers = true;
        frame->commands().openUrl = [](const QUrl&) { return true; };
    }

    // Every item of every menu, submenus included, with the menu path it sits in.
    std::vector<std::pair<std::string, QAction*>> menuItems() {
        std::vector<std::pair<std::string, QAction*>> items;
        for (QAction* top : frame->menuBar()->actions())
            collect(top->menu(), top->text().toStdString(), items);
        return items;
    }

  private:
    static void collect(QMenu* menu, const std::string& path,
                        std::vector<std::pair<std::string, QAction*>>& items) {
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            items.emplace_back(path, action);
            collect(action->menu(), path + " > " + action->text().toStdString(), items);
        }
    }
};

// A double-click loads the row and hands the keyboard to what was loaded: Space plays and
// pauses, Right steps a frame, and neither ticks a row (which would change what the next
// Enter loads). Keys typed into a text field stay in it.
TEST_F(WindowKeyboardTest, PlaybackKeysWorkAfterADoubleClickLoad) {
    test::SampleCard card;
    frame->openCard(card.root());
    QTreeWidget* events = panel().fileList()->list(FileListKind::Event);
    ASSERT_GE(events->topLevelItemCount(), 2);
    const QRect row = events->visualItemRect(events->topLevelItem(1));
    QTest::mouseClick(events->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(events->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(frame->session().driveCount(), 1);
    PlaybackSession& session = frame->session();
    auto press = [](int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); };

    press(Qt::Key_Space);
    EXPECT_NE(session.clock().playState(), PlayState::Stopped) << "Space did not play";
    press(Qt::Key_Space);
    EXPECT_EQ(session.clock().playState(), PlayState::Stopped) << "Space did not pause";
    const int64_t before = session.clock().playTimeMs();
    press(Qt::Key_Right);
    EXPECT_GT(session.clock().playTimeMs(), before) << "Right did not step";
    EXPECT_TRUE(panel().fileList()->checkedRows(FileListKind::Event).empty())
        << "a key ticked a row";

    // Back in the list, the keys still play rather than tick.
    events->setFocus();
    press(Qt::Key_Space);
    EXPECT_NE(session.clock().playState(), PlayState::Stopped);
    press(Qt::Key_Space);
    EXPECT_TRUE(panel().fileList()->checkedRows(FileListKind::Event).empty());

    // A text field keeps its keys.
    auto* tabs = panel().findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(panel().logSearch());
    QLineEdit* field = panel().logSearch()->speedEdit();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    const PlayState state = session.clock().playState();
    field->clear();
    press(Qt::Key_Space);
    EXPECT_EQ(session.clock().playState(), state);
    EXPECT_EQ(field->text(), " ");
}

void expectOwnMnemonics(const QList<QAction*>& actions, const std::string& where) {
    std::map<QChar, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QChar mnemonic = MainMenu::mnemonicOf(action->text());
        EXPECT_FALSE(mnemonic.isNull()) << where << ": " << action->text().toStdString();
        if (mnemonic.isNull()) continue;
        auto [other, added] = taken.emplace(mnemonic, action->text());
        EXPECT_TRUE(added) << where << ": " << action->text().toStdString() << " and "
                           << other->second.toStdString() << " share &"
                           << QString(mnemonic).toStdString();
    }
}

void expectOwnMnemonicsBelow(QMenu* menu, const std::string& where) {
    expectOwnMnemonics(menu->actions(), where);
    for (QAction* action : menu->actions())
        if (action->menu())
            expectOwnMnemonicsBelow(action->menu(), where + " > " + action->text().toStdString());
}

TEST_F(WindowKeyboardTest, EveryMenuItemHasAMnemonicNoOtherItemOfItsMenuHas) {
    expectOwnMnemonics(frame->menuBar()->actions(), "menu bar");
    for (QAction* top : frame->menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        expectOwnMnemonicsBelow(top->menu(), top->text().toStdString());
    }
}

// The three submenus whose texts carry no letter in brackets read as their words, with the
// first letter underlined: the text a user reads is the quoted one.
TEST_F(WindowKeyboardTest, SubmenusReadAsTheirWordsWithTheMnemonicInside) {
    std::map<std::string, std::string> shown;
    for (QAction* top : frame->menuBar()->actions())
        for (QAction* action : top->menu()->actions())
            if (action->menu())
                shown[action->objectName().toStdString()] = action->text().toStdString();
    EXPECT_EQ(shown["FileLoad"], "&Load");
    EXPECT_EQ(shown["ViewLayout"], "&Layout");
    EXPECT_EQ(shown["ViewGSgraph"], "&G-Sensor Graph");
    // The manual's pictures of the File and View menus, when asked for.
    if (const char* folder = std::getenv("DRIVLOOK_SCREENSHOT_DIR")) {
        for (QAction* top : frame->menuBar()->actions()) {
            const QString name = top->text().remove('&').toLower();
            if (name != "file" && name != "view") continue;
            top->menu()->adjustSize();
            EXPECT_TRUE(top->menu()->grab().save(QString("%1/menu-%2.png").arg(folder, name)));
        }
    }
}

TEST_F(WindowKeyboardTest, ShortcutsAreUniqueAndLeaveTheWindowsOwnKeysAlone) {
    // Keys the window handles itself: play/pause, frame steps, enlarge, load.
    std::map<QKeySequence, std::string> taken = {{QKeySequence(Qt::Key_Space), "play/pause"},
                                                 {QKeySequence(Qt::Key_Left), "previous frame"},
                                                 {QKeySequence(Qt::Key_Right), "next frame"},
                                                 {QKeySequence(Qt::Key_F11), "enlarge"},
                                                 {QKeySequence("Ctrl+L"), "load"}};
    std::set<QAction*> seen;
    std::vector<QAction*> actions;
    for (const auto& [path, action] : menuItems())
        actions.push_back(action);
    for (QAction* action : frame->findChildren<QAction*>())
        actions.push_back(action);
    for (QAction* action : actions) {
        if (!seen.insert(action).second) continue;
        for (const QKeySequence& keys : action->shortcuts()) {
            auto [other, added] = taken.emplace(keys, action->text().toStdString());
            EXPECT_TRUE(added) << keys.toString().toStdString() << " of "
                               << action->text().toStdString() << " is also " << other->second;
        }
    }
}

struct ShortcutCase {
    const char* keys;
    const char* item;  // the menu item's key
};

void PrintTo(const ShortcutCase& c, std::ostream* out) {
    *out << c.keys;
}

class MenuShortcutTest : public WindowKeyboardTest,
                         public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(MenuShortcutTest, TheKeysRunTheMenuCommand) {
    QAction* item = frame->menu().action(GetParam().item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(GetParam().keys));
    QSignalSpy ran(item, &QAction::triggered);
    QTest::keySequence(frame.get(), QKeySequence(GetParam().keys));
    EXPECT_EQ(ran.count(), 1);
    // The menu shows the keys beside the item.
    EXPECT_FALSE(item->shortcut().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    MainCommands, MenuShortcutTest,
    ::testing::Values(
        ShortcutCase{"Ctrl+O", "FileSelectFolder"}, ShortcutCase{"Ctrl+P", "FilePrint"},
        ShortcutCase{"Ctrl+A", "EditSelectAll"}, ShortcutCase{"Ctrl+Shift+A", "EditUnselectAll"},
        ShortcutCase{"Ctrl+1", "ViewLayoutQuad"}, ShortcutCase{"Ctrl+2", "ViewLayoutSingle1"},
        ShortcutCase{"Ctrl+3", "ViewLayoutSingle2"}, ShortcutCase{"Ctrl+4", "ViewLayoutSingle3"},
        ShortcutCase{"Ctrl+5", "ViewLayoutThumb"}, ShortcutCase{"Ctrl+Right", "PlayFastPlay"},
        ShortcutCase{"Ctrl+Left", "PlayFastReverse"}, ShortcutCase{"Ctrl+Up", "VolumeUp"},
        ShortcutCase{"Ctrl+Down", "VolumeDown"}, ShortcutCase{"Ctrl+M", "VolumeMute"},
        ShortcutCase{"Ctrl+S", "ToolSaveJpg"}, ShortcutCase{"Ctrl+Shift+S", "ToolSaveAvi"},
        ShortcutCase{"Ctrl+K", "ToolConvertKml"}, ShortcutCase{"Ctrl+B", "ToolBackup"},
        ShortcutCase{"Ctrl+E", "ToolExportTicked"}, ShortcutCase{"Ctrl+G", "ViewGauges"},
        ShortcutCase{"F1", "HelpHelp"}),
    [](const auto& info) { return std::string(info.param.item); });

TEST_F(WindowKeyboardTest, EveryToolBarButtonRunsTheCommandOfAMenuItem) {
    auto* bar = frame->findChild<QToolBar*>("mainToolBar");
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<std::string, QAction*>> items = menuItems();
    ASSERT_FALSE(bar->actions().empty());
    for (QAction* button : bar->actions()) {
        if (button->isSeparator()) continue;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto& [path, item] : items)
            spies.push_back(std::make_unique<QSignalSpy>(item, &QAction::triggered));
        // A command that opens a modal box (About) gets it closed again.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer.start(20);
        button->trigger();
        std::vector<std::string> ran;
        for (size_t i = 0; i < items.size(); ++i)
            if (spies[i]->count() > 0)
                ran.push_back(items[i].first + " > " + items[i].second->text().toStdString());
        ASSERT_EQ(ran.size(), 1u) << button->text().toStdString();
    }
}

}  // namespace
}  // namespace dl
