// The check-disk dialog as the user meets it: nothing runs before Start; Cancel during the
// check stops it and leaves the card as it was; Cancel during the repair asks the user to
// wait and the repair runs to its end; Close is not offered while the card is worked on.
#include "control/device/CDlgCheckDisk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "common/FatCardImage.h"
#include "control/DialogWaiting.h"
#include "device/DeviceTestSupport.h"

namespace dl {
namespace {

using Calls = std::vector<std::string>;

// The tools run directly on an image; the check and the repair can be held at their start
// until the test lets them go, so the user's Cancel lands in a known phase.
class HeldCards : public RemovableCards {
  public:
    explicit HeldCards(const std::string& image) : direct_(makeDirectCards(image)) {}

    bool holdCheck = false;
    bool holdRepair = false;
    std::atomic<int> checks{0};
    std::atomic<bool> checking{false}, repairing{false}, releaseRepair{false};

    std::string serviceName() const override { return "test"; }
    std::vector<RemovableCard> list() override { return direct_->list(); }
    CardStepResult unmount(const RemovableCard& card) override { return direct_->unmount(card); }
    CardStepResult mount(const RemovableCard& card) override { return direct_->mount(card); }
    CardStepResult format(const RemovableCard& card, const CardFormat& formatting,
                          const std::atomic<int>* cancel) override {
        return direct_->format(card, formatting, cancel);
    }
    CardStepResult check(const RemovableCard& card, const std::atomic<int>* cancel) override {
        ++checks;
        checking = true;
        while (holdCheck && cancel->load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return direct_->check(card, cancel);
    }
    CardStepResult repair(const RemovableCard& card) override {
        repairing = true;
        while (holdRepair && !releaseRepair)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return direct_->repair(card);
    }

  private:
    std::unique_ptr<RemovableCards> direct_;
};

using test::waitUntil;

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Press { Nothing, CancelDuringCheck, CancelDuringRepair };

struct DialogCase {
    const char* name;
    Press press;
    Calls told;
    bool repaired;  // the image is clean and the fragments are gone
};

void PrintTo(const DialogCase& row, std::ostream* out) {
    *out << row.name;
}

class CheckDiskDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(CheckDiskDialog, RunsOnStartAndCancelsOnlyWhereItIsSafe) {
    const DialogCase& row = GetParam();
    test::DamagedCardImage image;
    HeldCards cards(image.path());
    cards.holdCheck = row.press == Press::CancelDuringCheck;
    cards.holdRepair = row.press == Press::CancelDuringRepair;
    test::ScriptedPrompts prompts;
    LanguageTable texts;
    CDlgCheckDisk dialog(texts, cards, prompts, image.path());
    dialog.show();
    int ended = -1;
    QObject::connect(&dialog, &CDlgCheckDisk::runEnded, [&ended](int status) { ended = status; });

    // Opening the dialog names the card and waits for Start.
    ASSERT_EQ(dialog.cardList()->count(), 1);
    EXPECT_NE(dialog.cardList()->currentText().toStdString().find(image.path()), std::string::npos);
    QApplication::processEvents();
    EXPECT_EQ(cards.checks, 0);
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    dialog.startButton()->click();
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    EXPECT_FALSE(dialog.closeButton()->isEnabled());

    if (row.press == Press::CancelDuringCheck) {
        ASSERT_TRUE(waitUntil([&] { return cards.checking.load(); }));
        dialog.cancelButton()->click();
    }
    if (row.press == Press::CancelDuringRepair) {
        // The dialog names the phase the card is in.
        std::string repairing = CheckDisk::phaseText(texts, CheckDiskPhase::Repair);
        ASSERT_TRUE(waitUntil([&] {
            return cards.repairing && dialog.phaseText()->text().toStdString() == repairing;
        }));
        dialog.cancelButton()->click();
        EXPECT_EQ(prompts.keys(), Calls{"CheckDiskWait"});
        cards.releaseRepair = true;
    }
    ASSERT_TRUE(waitUntil([&] { return ended >= 0; }));

    EXPECT_EQ(prompts.keys(), row.told);
    EXPECT_EQ(image.clean(), row.repaired);
    EXPECT_EQ(has(image.rootNames(), "FOUND.000"), !row.repaired);
    EXPECT_EQ(has(image.rootNames(), "FSCK0000.REC"), !row.repaired);
    EXPECT_TRUE(has(image.rootNames(), "CH1"));
    if (row.repaired) {
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        EXPECT_EQ(dialog.result()->status, CheckDiskStatus::Success);
    } else {
        // Back where it started, ready for another Start or Close.
        EXPECT_EQ(dialog.progressBar()->value(), 0);
        EXPECT_TRUE(dialog.startButton()->isEnabled());
        EXPECT_TRUE(dialog.closeButton()->isEnabled());
        EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckDiskDialog,
    ::testing::Values(DialogCase{"Repaired", Press::Nothing, Calls{"CheckDiskOK"}, true},
                      DialogCase{"CancelledDuringTheCheck", Press::CancelDuringCheck,
                                 Calls{"CheckDiskCancel"}, false},
                      DialogCase{"CancelDuringTheRepairWaitsForIt", Press::CancelDuringRepair,
                                 Calls{"CheckDiskWait", "CheckDiskOK"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
