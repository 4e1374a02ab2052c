// The card test dialog as the user meets it: the whole card is tested only after the
// question, the progress runs through writing and reading back and the result says what
// the card holds; Cancel stops the test and says so; Close is not offered while it runs.
#include "control/device/CDlgTestCard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/TestSupport.h"
#include "control/DialogWaiting.h"
#include "support/ScriptedPrompts.h"

namespace dl {
namespace {

using Calls = std::vector<std::string>;

using test::waitUntil;

// Fixture: each test gets its own temporary folder holding a card.img, and a card list built over
// that image for the dialog to test.
class TestCardDialog : public ::testing::Test {
  protected:
    TestCardDialog() {
        // The image is created empty and then extended to 64 << 20 = 67,108,864 bytes, which the
        // passed result shows as 67.1 MB.
        test::writeFile(image(), "");
        std::filesystem::resize_file(image(), 64 << 20);
        cards_ = makeDirectCards(image());
    }
    std::string image() const { return dir_.file("card.img"); }
    // Runs the dialog on the image; the progress positions it showed.
    std::vector<int> run(CDlgTestCard& dialog, bool cancel) {
        std::vector<int> shown;
        // Every position the bar takes is recorded in order, so a test can check that both the
        // write half (below 100) and the read-back half (100 to 200) moved.
        QObject::connect(dialog.progressBar(), &QProgressBar::valueChanged,
                         [&shown](int value) { shown.push_back(value); });
        bool ended = false;
        // runEnded fires whatever the outcome, so a passed, declined or cancelled run all reach
        // the same checks after the wait.
        QObject::connect(&dialog, &CDlgTestCard::runEnded, [&ended](int) { ended = true; });
        // The whole-card box is ticked before Start, so each run first asks the TestCardWhole
        // question.
        dialog.wholeCardBox()->setChecked(true);
        dialog.startButton()->click();
        // Checked straight after Start, before the run has ended.
        EXPECT_FALSE(dialog.closeButton()->isEnabled());
        // The click comes right after Start, so the run ends Cancelled rather than Passed.
        if (cancel) dialog.cancelButton()->click();
        // The test waits for runEnded before it looks at Close or at the outcome.
        EXPECT_TRUE(waitUntil([&ended] { return ended; }));
        EXPECT_TRUE(dialog.closeButton()->isEnabled());
        return shown;
    }

    test::TempDir dir_;
    LanguageTable texts_;
    test::ScriptedPrompts prompts_{texts_};
    std::unique_ptr<RemovableCards> cards_;
};

TEST_F(TestCardDialog, TestsTheWholeCardAfterTheQuestionAndShowsTheResult) {
    prompts_.answers["TestCardWhole"] = Answer::Ok;
    CDlgTestCard dialog(texts_, *cards_, prompts_, image());
    std::vector<int> shown = run(dialog, false);
    EXPECT_EQ(dialog.outcome(), CardTestOutcome::Passed);
    EXPECT_EQ(prompts_.keys(), (Calls{"TestCardWhole", "TestCardPassed"}));
    EXPECT_TRUE(dialog.resultText()->text().startsWith("Verified 67.1 MB of 67.1 MB.\nWrite "))
        << dialog.resultText()->text().toStdString();
    EXPECT_TRUE(dialog.resultText()->text().contains("the card keeps up"));
    ASSERT_FALSE(shown.empty());
    // Writing fills 0 to 100 and reading back 100 to 200, so a completed run ends on 200.
    EXPECT_EQ(shown.back(), 200);
    // At least one position strictly inside each half, not only the jumps to 100 and 200.
    EXPECT_TRUE(std::count_if(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; }));
    EXPECT_TRUE(
        std::count_if(shown.begin(), shown.end(), [](int v) { return v > 100 && v < 200; }));
}

TEST_F(TestCardDialog, DecliningTheQuestionLeavesTheCardAlone) {
    // The image is rewritten with a marker at its start and grown back to 64 MiB, so any write to
    // the card would overwrite these seven bytes.
    test::writeFile(image(), "keep me");
    std::filesystem::resize_file(image(), 64 << 20);
    prompts_.answers["TestCardWhole"] = Answer::Cancel;
    CDlgTestCard dialog(texts_, *cards_, prompts_, image());
    run(dialog, false);
    EXPECT_EQ(dialog.outcome(), CardTestOutcome::Declined);
    EXPECT_EQ(test::readFile(image()).substr(0, 7), "keep me");
}

TEST_F(TestCardDialog, CancelStopsTheTest) {
    prompts_.answers["TestCardWhole"] = Answer::Ok;
    CDlgTestCard dialog(texts_, *cards_, prompts_, image());
    run(dialog, true);
    EXPECT_EQ(dialog.outcome(), CardTestOutcome::Cancelled);
    EXPECT_EQ(prompts_.keys(), (Calls{"TestCardWhole", "TestCardCancel"}));
    // A cancelled run shows no result text and leaves the bar at 0.
    EXPECT_TRUE(dialog.resultText()->text().isEmpty());
    EXPECT_EQ(dialog.progressBar()->value(), 0);
}

}  // namespace
}  // namespace dl
