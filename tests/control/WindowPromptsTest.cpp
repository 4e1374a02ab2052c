// The window's prompts as the user meets them: a box named after its message's key, with the
// text looked up in the language file when it is shown, the icon of its tone and the
// buttons asked for; the answer is the button pressed, also when a worker thread asks.
#include "control/WindowPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "common/TestSupport.h"

namespace dl {
namespace {

// What the box on screen showed; the user presses one of its buttons.
struct SeenBox {
    // name is the box's objectName, which the tests expect to be the message key, and caption is
    // its window title.
    QString name, caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Plays the user: a 20 ms timer looks for the active modal widget and, when it is a message box,
// records what it shows and presses the given button. The timer belongs to the thread that creates
// the BoxUser, so it fires while that thread is turning events, inside the box's own loop or a
// qWaitFor.
class BoxUser {
  public:
    explicit BoxUser(QMessageBox::StandardButton press) {
        QObject::connect(&timer_, &QTimer::timeout, [this, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A tick that finds no modal widget, or one that is not a message box, does nothing
            // and waits for the next.
            if (!box) return;
            seen = {box->objectName(), box->windowTitle(), box->text(), box->icon(),
                    box->standardButtons()};
            box->button(press)->click();
        });
        // Started before ask() or tell() is called and repeating, so the box is answered within
        // about 20 ms of appearing.
        timer_.start(20);
    }
    SeenBox seen;

  private:
    QTimer timer_;
};

// One row: the buttons requested, the standard buttons the box must show for them, the one
// pressed, the Answer it must map to, and whether ask() runs on a worker thread.
struct AskCase {
    const char* name;
    Buttons buttons;
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton pressed;
    Answer answer;
    bool fromWorker;
};

// Lets GoogleTest print a row by its name in failure messages instead of as raw bytes.
void PrintTo(const AskCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowAsks : public ::testing::TestWithParam<AskCase> {};

TEST_P(WindowAsks, WithTheButtonsAskedForAndAnswersWithTheOnePressed) {
    const AskCase& c = GetParam();
    QWidget window;
    LanguageTable texts;
    WindowPrompts prompts(&window, texts);
    BoxUser user(c.pressed);
    const TextRef question{"Message", "SaveCurSetting", "Save current setting ?"};
    std::optional<Answer> answer;
    // From a worker, ask() blocks that thread, while the main thread turns events in qWaitFor for
    // up to 10 s so the BoxUser's timer can find and press the box.
    if (c.fromWorker) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            answer = prompts.ask(c.buttons, TextRef{"GUI", "Setting", "Setting"}, question);
            // done is atomic because the worker writes it and the main thread's wait reads it.
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&done] { return done.load(); }, 10000));
        worker.join();
    } else {
        answer = prompts.ask(c.buttons, TextRef{"GUI", "Setting", "Setting"}, question);
    }
    // An optional compared with an Answer is equal only when ask() returned and gave that answer.
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(user.seen.name, "SaveCurSetting");
    EXPECT_EQ(user.seen.caption, "Setting");
    EXPECT_EQ(user.seen.text, "Save current setting ?");
    // A question gets the Question icon whatever buttons it has.
    EXPECT_EQ(user.seen.icon, QMessageBox::Question);
    EXPECT_EQ(user.seen.buttons, c.shown);
}

// The row's name becomes the last part of the test name, e.g.
// Buttons/WindowAsks.WithTheButtonsAskedForAndAnswersWithTheOnePressed/OkCancelOk.
INSTANTIATE_TEST_SUITE_P(
    Buttons, WindowAsks,
    ::testing::Values(AskCase{"OkCancelOk", Buttons::OkCancel,
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, Answer::Ok,
                              false},
                      AskCase{"YesNoNoFromAWorker", Buttons::YesNo,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No, Answer::No,
                              true},
                      AskCase{"YesNoCancelCancelFromAWorker", Buttons::YesNoCancel,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                              QMessageBox::Cancel, Answer::Cancel, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowTells, TheTranslatedTextUnderTheIconOfItsTone) {
    test::TempDir program;
    // The language file holds a text for Message/BackupCopyFail only; the box must show it instead
    // of the English fallback, while the caption, with no entry in the file, keeps its fallback
    // Backup.
    test::writeFile(program.file("rovududolang_fr.ini"),
                    "[Message]\nBackupCopyFail=Sauvegarde incomplete\n");
    LanguageTable texts = LanguageTable::choose(program.path());
    QWidget window;
    WindowPrompts prompts(&window, texts);
    BoxUser user(QMessageBox::Ok);
    // tell() returns no answer; the BoxUser presses Ok, the only button an Error box shows.
    prompts.tell(Tone::Error, TextRef{"GUI", "Backup", "Backup"},
                 TextRef{"Message", "BackupCopyFail", "Backup finished with failures."});
    EXPECT_EQ(user.seen.name, "BackupCopyFail");
    EXPECT_EQ(user.seen.caption, "Backup");
    EXPECT_EQ(user.seen.text, "Sauvegarde incomplete");
    // Tone::Error maps to the Critical icon.
    EXPECT_EQ(user.seen.icon, QMessageBox::Critical);
    EXPECT_EQ(user.seen.buttons, QMessageBox::Ok);
}

}  // namespace
}  // namespace dl
