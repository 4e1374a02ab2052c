// Redaction in the window, as a user does it: over a card whose front camera shows a
// number plate (one the plate cascade knows) moving slowly across the picture, a box dragged over
// the paused picture follows the plate, is kept for the recording in the settings folder, saved to
// a file, opened again and deleted; "Find faces and plates" proposes the plate, one suggestion is
// accepted, and the MP4 exported from the window hides it where the plain export shows it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <functional>

#include "ExternalTools.h"
#include "PlateEventCard.h"
#include "SaveAviDialogDriver.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "control/export/CDlgFindRedactions.h"
#include "control/export/CDlgSaveAVI.h"
#include "control/export/CDlgSaveJpeg.h"
#include "formats/RecorderTime.h"
#include "gui/GuiTools.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "gui/RedactionUi.h"
#include "gui/WindowFixture.h"
#include "platform/FileSearch.h"
#include "redact/TracksFile.h"
#include "samplecard/MovingPlate.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

constexpr int kWidth = 720, kHeight = 480;
constexpr int kSeconds = 6, kRate = 15;

class RedactionWindow : public test::WindowFixture {
  protected:
    static void SetUpTestSuite() {
        test::setTimeZone("UTC");
        card_ = new test::TempDir;
        plate_ = test::cascadePlate();
        auto start = test::writePlateEventCard(card_->path(), plate_, kSeconds, kRate);
        ASSERT_TRUE(start);
        startMs_ = *start;
    }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    void SetUp() override {
        WindowFixture::SetUp();
        openPlateEvent();
    }

    void openPlateEvent() {
        tools_ = std::make_unique<GuiTools>(*frame);
        frame->setTools(tools_.get());
        frame->openCard(card_->path());
        panel().fileList()->setChecked(FileListKind::Event, 0, true);
        frame->commands().loadTicked(FileListKind::Event);
        frame->playback().Pause();
        settle();
        ASSERT_TRUE(editor().isOpen());
    }
    // Closes the window and starts it again over the same settings folder.
    void restartWindow() {
        tools_.reset();
        frame.reset();
        showWindow(1280, 800);
        openPlateEvent();
    }

    void settle() {
        ViewerSession& session = frame->session().core();
        session.pictures().waitUntilIdle();
        QApplication::processEvents();
        session.settlePictures();
        QApplication::processEvents();
    }
    RedactionEditor& editor() { return frame->redaction().editor(); }
    CPaneVideo& front() { return *panel().panes()->pane(0); }
    void trigger(const char* key) { frame->menu().action(key)->trigger(); }
    int64_t shownFrameMs() { return TimeToMillis(front().frame().time); }
    RedactBox truthAt(int64_t timeMs) const {
        samplecard::PlateBox box = plate_.boxAt(timeMs);
        return {box.x, box.y, box.width, box.height};
    }
    // The pane's point over a point of the camera's picture.
    QPoint paneAt(double x, double y) {
        return {int(std::lround(x * front().width() / kWidth)),
                int(std::lround(y * front().height() / kHeight))};
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&front(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&front(), (from + to) / 2);
        QTest::mouseMove(&front(), to);
        QTest::mouseRelease(&front(), Qt::LeftButton, {}, to);
    }
    void click(QPoint at) {
        QTest::mousePress(&front(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&front(), Qt::LeftButton, {}, at);
    }
    // Drags a box over the plate where the paused picture shows it.
    RedactBox markPlate() {
        RedactBox truth = truthAt(shownFrameMs());
        trigger("RedactDraw");
        drag(paneAt(truth.x, truth.y), paneAt(truth.x + truth.width, truth.y + truth.height));
        return truth;
    }

    static inline test::TempDir* card_ = nullptr;
    static inline int64_t startMs_ = 0;
    static inline samplecard::MovingPlate plate_;  // a plate the cascades know
    std::unique_ptr<GuiTools> tools_;
};

TEST_F(RedactionWindow, ABoxDrawnOnThePausedPictureFollowsThePlateAndIsKept) {
    ASSERT_TRUE(front().hasPicture());
    const RedactBox truth = markPlate();
    ASSERT_EQ(editor().tracks().tracks.size(), 1u);
    const RedactTrack& track = editor().tracks().tracks[0];
    EXPECT_EQ(track.camera, 0);
    EXPECT_TRUE(track.follow);
    EXPECT_EQ(track.keys[0].timeMs, shownFrameMs());
    EXPECT_GE(overlapOf(track.keys[0].box, truth), 0.9);

    // Followed through the following frames: later on it is where the plate is.
    editor().waitForFollowing();
    for (int64_t t = startMs_; t < startMs_ + kSeconds * 1000; t += 500) {
        std::vector<ShownRegion> shown = editor().shownAt(0, t);
        ASSERT_EQ(shown.size(), 1u) << t;
        EXPECT_GE(overlapOf(shown[0].region.box, truthAt(t)), 0.7) << t;
    }
    EXPECT_TRUE(editor().losses().empty()) << lossReport(editor().losses());

    // Kept for the recording in the settings folder, not on the card.
    const std::string kept = editor().storePath();
    EXPECT_EQ(kept.rfind(config.path(), 0), 0u) << kept;
    RedactTracks read;
    std::string error;
    ASSERT_TRUE(readTracksFile(kept, read, error)) << error;
    EXPECT_EQ(read.tracks, editor().tracks().tracks);
    EXPECT_TRUE(findEntries(card_->path(), "*.json").empty());
    RedactionEditor again(redactionStoreFolder(context.settings.settingsFolder()));
    again.openDrive(*frame->session().drives().currentDrive());
    EXPECT_EQ(again.tracks().tracks, editor().tracks().tracks);

    // Saved to a file and opened from it.
    test::TempDir out;
    prompts.files.push_back(out.file("plate.json"));
    trigger("RedactSave");
    ASSERT_TRUE(readTracksFile(out.file("plate.json"), read, error)) << error;
    EXPECT_EQ(read.tracks, editor().tracks().tracks);

    // Chosen by a click and deleted with the Delete key: the kept file goes too.
    click(paneAt(truth.x + truth.width / 2, truth.y + truth.height / 2));
    ASSERT_TRUE(editor().selected());
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_Delete);
    EXPECT_TRUE(editor().tracks().tracks.empty());
    EXPECT_FALSE(std::filesystem::exists(kept));

    prompts.files.push_back(out.file("plate.json"));
    trigger("RedactOpen");
    EXPECT_EQ(editor().tracks().tracks, read.tracks);
}

TEST_F(RedactionWindow, ANewKeyCorrectsTheChosenTrackAndItsEndEndsIt) {
    const RedactBox truth = markPlate();
    ASSERT_TRUE(editor().selected());
    // Three seconds on, a second box is a key of the chosen track.
    frame->session().core().seekTo(startMs_ + 3000);
    settle();
    const int64_t laterMs = shownFrameMs();
    ASSERT_GT(laterMs, startMs_ + 2000);
    const RedactBox later = truthAt(laterMs);
    drag(paneAt(later.x - 10, later.y - 10),
         paneAt(later.x + later.width + 10, later.y + later.height + 10));
    ASSERT_EQ(editor().tracks().tracks.size(), 1u);
    ASSERT_EQ(editor().tracks().tracks[0].keys.size(), 2u);
    EXPECT_EQ(editor().tracks().tracks[0].keys[1].timeMs, laterMs);
    EXPECT_GT(editor().tracks().tracks[0].keys[1].box.width, truth.width + 10);

    // It ends after this frame.
    trigger("RedactEnd");
    ASSERT_TRUE(editor().tracks().tracks[0].endMs);
    editor().waitForFollowing();
    EXPECT_FALSE(editor().shownAt(0, laterMs).empty());
    EXPECT_TRUE(editor().shownAt(0, laterMs + 1000).empty());
}

// Current Images copies the pictures as they are shown: with regions marked it is refused,
// and nothing is written.
TEST_F(RedactionWindow, CurrentStillsAreRefusedWhileRegionsAreMarked) {
    markPlate();
    test::TempDir out;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgSaveJpeg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QLineEdit*>("folder")->setText(QString::fromStdString(out.path()));
        EXPECT_FALSE(dialog->save());
        dialog->close();
    });
    user.start(50);
    frame->commands().runGuarded(GuardedCommand::SaveJpeg);
    user.stop();
    ASSERT_FALSE(prompts.shown().empty());
    EXPECT_NE(prompts.shown().back().text.find("Selected Images"), std::string::npos);
    EXPECT_TRUE(findEntries(out.path(), "*.jpg").empty());
}

// The share of the pixels of box (inside the picture) that differ plainly between frames.
double changedShare(const std::string& plain, const std::string& hidden, const RedactBox& box) {
    int changed = 0, all = 0;
    for (int y = std::max(0, box.y); y < std::min(kHeight, box.y + box.height); ++y)
        for (int x = std::max(0, box.x); x < std::min(kWidth, box.x + box.width); ++x) {
            size_t at = size_t(y) * kWidth + size_t(x);
            changed += std::abs(int(uint8_t(plain[at])) - int(uint8_t(hidden[at]))) >= 24;
            ++all;
        }
    return all ? double(changed) / all : 0;
}

// The PSNR of everything more than a coding block away from box.
double psnrAwayFrom(const std::string& plain, const std::string& hidden, const RedactBox& box) {
    double squares = 0;
    size_t count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x >= box.x - 16 && x < box.x + box.width + 16 && y >= box.y - 16 &&
                y < box.y + box.height + 16)
                continue;
            size_t at = size_t(y) * kWidth + size_t(x);
            double d = double(uint8_t(plain[at])) - double(uint8_t(hidden[at]));
            squares += d * d;
            ++count;
        }
    double mse = count ? squares / double(count) : 0;
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

TEST_F(RedactionWindow, AnAcceptedSuggestionIsHiddenInTheMp4ExportedFromTheWindow) {
    // Find faces and plates: one picture a second, the plate proposed, one accepted.
    std::string notice;
    size_t proposed = 0;
    int accepted = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgFindRedactions*>(QApplication::activeModalWidget());
        if (!dialog || dialog->busy()) return;
        if (dialog->lastCode() == 0) {
            notice = dialog->findChild<QLabel*>("notice")->text().toStdString();
            dialog->findChild<QComboBox*>("every")->setCurrentIndex(2);
            if (!dialog->start()) dialog->close();
            return;
        }
        proposed = dialog->suggestions().size();
        auto* list = dialog->findChild<QListWidget*>("suggestions");
        if (list->count() > 0) list->item(0)->setCheckState(Qt::Checked);
        dialog->findChild<QPushButton*>("accept")->click();
        accepted = int(proposed - dialog->suggestions().size());
        dialog->close();
    });
    user.start(50);
    trigger("RedactFind");
    user.stop();
    EXPECT_NE(notice.find("Detection only suggests"), std::string::npos) << notice;
    ASSERT_GE(proposed, 1u);
    ASSERT_EQ(accepted, 1);
    ASSERT_EQ(editor().tracks().tracks.size(), 1u);
    const RedactTrack suggestion = editor().tracks().tracks[0];
    EXPECT_EQ(suggestion.keys[0].timeMs, startMs_);
    EXPECT_GE(overlapOf(suggestion.keys[0].box, truthAt(startMs_)), 0.4);
    editor().waitForFollowing();

    // The MP4 of the event from the window, once without the regions and once with them.
    test::TempDir out;
    auto exportMp4 = [&](const char* name, bool hide) {
        return test::exportMp4ThroughSaveAvi(*frame, out.path(), name, [&](CDlgSaveAVI& dialog) {
            auto* redact = dialog.findChild<QCheckBox*>("redact");
            EXPECT_TRUE(redact->isEnabled());
            redact->setChecked(hide);
        });
    };
    std::vector<std::string> plain =
        test::decodeVideoFramesGrey(exportMp4("plain", false), kWidth, kHeight);
    std::vector<std::string> hidden =
        test::decodeVideoFramesGrey(exportMp4("hidden", true), kWidth, kHeight);
    ASSERT_EQ(plain.size(), size_t(kSeconds * kRate));
    ASSERT_EQ(hidden.size(), plain.size());
    const RedactBox box = suggestion.keys[0].box;
    EXPECT_GE(changedShare(plain[0], hidden[0], box), 0.5);
    EXPECT_GE(psnrAwayFrom(plain[0], hidden[0], box), 40.0);
    // Followed: the plate is hidden all the way.
    for (size_t frame = 0; frame < hidden.size(); frame += 15) {
        RedactBox truth = truthAt(startMs_ + int64_t(frame) * 1000 / kRate);
        RedactBox inner{truth.x + 4, truth.y + 4, truth.width - 8, truth.height - 8};
        EXPECT_GE(changedShare(plain[frame], hidden[frame], inner), 0.5) << "frame " << frame;
    }
    std::string comment = test::probeFormat(out.file("hidden.mp4"))["tags"]["comment"];
    EXPECT_NE(comment.find("Redacted (blur):\ncamera 1, "), std::string::npos) << comment;
}

// The dialog command runs modally; script is called on its dialog until it closes it.
template <typename Dialog>
void whileOpen(const std::function<void()>& command, const std::function<void(Dialog&)>& script) {
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            script(*dialog);
    });
    user.start(50);
    command();
    user.stop();
}

// Blur or pixelation is a setting: chosen in one export dialog, it is what the next window's
// exports use. "Hide position and time" takes the time out of the names the dialogs propose
// and out of the stills (named by number, their comments without the time).
TEST_F(RedactionWindow, TheStyleChosenIsKeptAndHidingTheTimeLeavesItOutOfTheNames) {
    markPlate();
    QString proposed, timeless, again;
    whileOpen<CDlgSaveAVI>([&] { frame->commands().runGuarded(GuardedCommand::SaveAvi); },
                           [&](CDlgSaveAVI& dialog) {
                               auto* name = dialog.findChild<QLineEdit*>("name");
                               auto* hide = dialog.findChild<QCheckBox*>("hidePositionAndTime");
                               proposed = name->text();
                               hide->setChecked(true);
                               timeless = name->text();
                               hide->setChecked(false);
                               again = name->text();
                               dialog.findChild<QComboBox*>("redactStyle")->setCurrentIndex(1);
                               dialog.close();
                           });
    EXPECT_TRUE(proposed.startsWith("20100503_12030")) << proposed.toStdString();
    EXPECT_EQ(timeless, "recording");
    EXPECT_EQ(again, proposed);

    restartWindow();
    markPlate();
    editor().waitForFollowing();
    test::TempDir out;
    int styleShown = -1;
    whileOpen<CDlgSaveJpeg>(
        [&] { frame->commands().runGuarded(GuardedCommand::SaveJpeg); },
        [&](CDlgSaveJpeg& dialog) {
            if (dialog.busy()) return;
            if (styleShown >= 0) {
                dialog.close();
                return;
            }
            styleShown = dialog.findChild<QComboBox*>("redactStyle")->currentIndex();
            dialog.findChild<QLineEdit*>("folder")->setText(QString::fromStdString(out.path()));
            dialog.findChild<QRadioButton*>("selectedImages")->setChecked(true);
            dialog.findChild<QSpinBox*>("seconds")->setValue(1);
            dialog.findChild<QCheckBox*>("hidePositionAndTime")->setChecked(true);
            if (!dialog.save()) dialog.close();
        });
    EXPECT_EQ(styleShown, 1);
    std::vector<std::string> stills = findEntries(out.path(), "*.jpg");
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_EQ(std::filesystem::path(stills[0]).filename(), "still_0001_cam1.jpg");
    test::CommandResult comment =
        test::runCommand("exiftool -a -b -Comment " + test::shellQuote(stills[0]));
    EXPECT_NE(comment.out.find("Redacted (pixelation):\ncamera 1, +0:00"), std::string::npos)
        << comment.out;
    EXPECT_EQ(comment.out.find("2010"), std::string::npos) << comment.out;
}

}  // namespace
}  // namespace dl
