// "Export Ticked..." in the real window (offscreen): the entries ticked in the file list are
// exported one job per entry with each job's and the batch's progress; a second run skips
// them; Cancel stops the batch and leaves no output that looks complete.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "control/CWndSearch.h"
#include "control/export/CDlgBatchExport.h"
#include "gui/MainMenu.h"
#include "gui/WindowFixture.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

// Drives the main window over the sample card. out_ is the folder the batch writes into.
class BatchExportWindow : public test::PictureCardWindowFixture {
  protected:
    // Ticks the sample card's two events and runs the dialog: dialogWork gets it open.
    void exportTicked(const std::function<void(CDlgBatchExport&)>& dialogWork) {
        // The card must be open before its event list can be ticked. Rows 0 and 1 are the two
        // entries the batch gets.
        frame->openCard(card_->root());
        panel().fileList()->setChecked(FileListKind::Event, 0, true);
        panel().fileList()->setChecked(FileListKind::Event, 1, true);
        bool ran = false;
        // The menu action opens a modal dialog and blocks until it closes. Queuing the work at
        // zero delay lets it run inside that dialog's event loop. An ASSERT failing here only
        // leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDlgBatchExport*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogWork(*dialog);
            ran = true;
            // Closing the dialog lets the trigger call return, and ran shows that the work was
            // really done.
            dialog->cancelButton()->click();
        });
        frame->menu().action("ToolExportTicked")->trigger();
        EXPECT_TRUE(ran);
    }
    void startInto(CDlgBatchExport& dialog, int format) {
        dialog.formatList()->setCurrentIndex(format);
        dialog.folderEdit()->setText(QString::fromStdString(out_.path()));
        dialog.startButton()->click();
    }
    // qWaitFor keeps processing events while polling and returns false if the batch is still
    // running after 120 s.
    static bool waitUntilDone(CDlgBatchExport& dialog) {
        return QTest::qWaitFor([&] { return !dialog.running(); }, 120000);
    }
    // Sorted so the two event outputs can be checked by position.
    std::vector<std::string> outputNames() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& item : fs::directory_iterator(out_.path()))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir out_;
};

TEST_F(BatchExportWindow, TheTickedEntriesAreExportedAndASecondRunSkipsThem) {
    std::vector<std::string> outcomes;
    exportTicked([&](CDlgBatchExport& dialog) {
        startInto(dialog, 4);  // CSV
        ASSERT_TRUE(waitUntilDone(dialog));
        // Lets queued updates to the label and bars arrive after the batch stops running.
        QApplication::processEvents();
        EXPECT_EQ(dialog.summaryLabel()->text(), "2 written, 0 skipped, 0 failed");
        EXPECT_EQ(dialog.overallBar()->value(), 2);
        EXPECT_EQ(dialog.overallBar()->maximum(), 2);
        // The same format and folder as the first run, so each output already exists.
        startInto(dialog, 4);
        ASSERT_TRUE(waitUntilDone(dialog));
        QApplication::processEvents();
        EXPECT_EQ(dialog.summaryLabel()->text(), "0 written, 2 skipped, 0 failed");
        for (int i = 0; i < dialog.outcomeList()->count(); ++i)
            outcomes.push_back(dialog.outcomeList()->item(i)->text().toStdString());
    });
    const std::vector<std::string> names = outputNames();
    ASSERT_EQ(names.size(), 2u);
    // rfind with position 0 is a prefix test.
    EXPECT_EQ(names[0].rfind("event_0004_", 0), 0u) << names[0];
    EXPECT_EQ(names[1].rfind("event_0007_", 0), 0u) << names[1];
    EXPECT_EQ(outcomes, (std::vector<std::string>{names[0] + ": skipped", names[1] + ": skipped"}));
}

TEST_F(BatchExportWindow, CancelStopsTheBatchAndLeavesNoIncompleteOutput) {
    exportTicked([&](CDlgBatchExport& dialog) {
        startInto(dialog, 0);  // MP4
        // Cancel is clicked straight after Start, while the first MP4 job is still under way.
        dialog.cancelButton()->click();
        ASSERT_TRUE(waitUntilDone(dialog));
        QApplication::processEvents();
        EXPECT_NE(dialog.summaryLabel()->text().toStdString().find("cancelled"), std::string::npos)
            << dialog.summaryLabel()->text().toStdString();
    });
    for (const std::string& name : outputNames()) {
        // A name starting with '.' or an empty file would be a partial output left behind.
        EXPECT_NE(name.front(), '.') << "a temporary name is left: " << name;
        EXPECT_FALSE(fs::is_empty(out_.file(name))) << name;
    }
    // The cancelled batch must not have finished both entries.
    EXPECT_LT(outputNames().size(), 2u);
}

}  // namespace
}  // namespace dl
