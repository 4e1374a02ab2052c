// After every export, still, conversion, print to a PDF file, backup and evidence pack, the
// window's status bar says what happened: where the files went, or why nothing was written. Each
// case runs the real command from the window over a loaded card, as the user would, and
// reads the status bar and the files back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CDlgWorkerProgress.h"
#include "control/CWndSearch.h"
#include "control/device/CDlgBackup.h"
#include "control/export/CDlgPrintPreview.h"
#include "control/export/CDlgSaveJpeg.h"
#include "control/export/CDlgSaveKml.h"
#include "evidence/PackVerification.h"
#include "gui/GuiTools.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/WindowFixture.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

// What the user does in the modal dialog that is up (called again and again until the
// command returns): fill it in once, then close it when its work has ended.
using User = std::function<void(QWidget* modal, const std::string& out)>;

void saveCurrentStills(QWidget* modal, const std::string& out) {
    auto* dialog = qobject_cast<CDlgSaveJpeg*>(modal);
    if (!dialog) return;
    dialog->findChild<QLineEdit*>("folder")->setText(QString::fromStdString(out));
    dialog->save();
    dialog->close();
}

void exportRoute(QWidget* modal, const std::string& out) {
    auto* dialog = qobject_cast<CDlgSaveKml*>(modal);
    if (!dialog) return;
    if (dialog->busy()) return;
    if (dialog->lastCode() != 0) {
        dialog->close();
        return;
    }
    dialog->findChild<QCheckBox*>("runGoogleEarth")->setChecked(false);
    dialog->findChild<QLineEdit*>("folder")->setText(QString::fromStdString(out));
    dialog->findChild<QLineEdit*>("name")->setText("route");
    if (!dialog->start()) dialog->close();
}

void printOnePage(QWidget* modal, const std::string&) {
    if (auto* choose = qobject_cast<CDlgSaveJpeg*>(modal)) {
        choose->save();  // in print mode: the current pictures go on to the preview
    } else if (auto* preview = qobject_cast<CDlgPrintPreview*>(modal)) {
        preview->printPages(1);
        preview->close();
    }
}

void backUpTicked(QWidget* modal, const std::string& out) {
    auto* dialog = qobject_cast<CDlgBackup*>(modal);
    if (!dialog || dialog->running()) return;
    if (dialog->outcome()) {
        dialog->close();
        return;
    }
    dialog->eventBox()->setChecked(true);  // the ticked event
    dialog->folderField()->setText(QString::fromStdString(out));
    dialog->startButton()->click();
}

void cancelTheWork(QWidget* modal, const std::string&) {
    if (auto* progress = qobject_cast<CDlgWorkerProgress*>(modal)) progress->requestCancel();
}

struct ExportStatusCase {
    const char* name;
    GuardedCommand command;
    FileListKind loaded;
    const char* chosenFile;  // what the file chooser answers, below the output folder; "" none
    bool outputFolderExists;
    User user;
    std::string status;   // expected, with OUT for the output folder
    const char* written;  // a file pattern in the output folder; "" nothing is written
};

void PrintTo(const ExportStatusCase& c, std::ostream* out) {
    *out << c.name;
}

class ExportStatus : public test::PictureCardWindowFixture,
                     public ::testing::WithParamInterface<ExportStatusCase> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        tools_ = std::make_unique<GuiTools>(*frame);
        frame->setTools(tools_.get());
        frame->openCard(card_->root());
        panel().fileList()->setChecked(GetParam().loaded, 0, true);
        frame->commands().loadTicked(GetParam().loaded);
        ASSERT_GT(panel().loadedList()->count(), 0);
    }

    std::string expected(const std::string& out) const {
        std::string text = GetParam().status;
        for (size_t at = text.find("OUT"); at != std::string::npos; at = text.find("OUT"))
            text.replace(at, 3, out);
        return text;
    }

    std::unique_ptr<GuiTools> tools_;
};

TEST_P(ExportStatus, TheStatusBarSaysWhatTheCommandDid) {
    const ExportStatusCase& c = GetParam();
    test::TempDir dir, data;
    test::ScopedEnv signingKeyFolder{"XDG_DATA_HOME", data.path().c_str()};
    const std::string out = c.outputFolderExists ? dir.path() : dir.file("gone");
    if (*c.chosenFile) prompts.files.push_back(out + "/" + c.chosenFile);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && c.user) c.user(modal, out);
    });
    user.start(50);
    frame->commands().runGuarded(c.command);
    user.stop();
    QApplication::processEvents();  // a worker's line reaches the bar through the event loop
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), expected(out));
    if (*c.written)
        EXPECT_FALSE(findEntries(out, c.written).empty()) << c.written;
    else
        EXPECT_FALSE(isFolder(out) && !findEntries(out, "*").empty());
}

// File ▸ Evidence pack… over the loaded event writes a pack that checks out whole.
class EvidencePackItem : public test::PictureCardWindowFixture {};

TEST_F(EvidencePackItem, TheMenuItemWritesACompleteSignedPack) {
    GuiTools tools(*frame);
    frame->setTools(&tools);
    frame->openCard(card_->root());
    panel().fileList()->setChecked(FileListKind::Event, 0, true);
    frame->commands().loadTicked(FileListKind::Event);
    test::TempDir out, data;
    test::ScopedEnv signingKeyFolder{"XDG_DATA_HOME", data.path().c_str()};
    prompts.files.push_back(out.file("pack"));
    frame->menu().action("FileEvidencePack")->trigger();
    const PackCheck check = verifyPack(out.file("pack"));
    EXPECT_TRUE(check.intact());
    EXPECT_TRUE(check.signature.valid);
    EXPECT_GT(check.verified, 8);
    EXPECT_TRUE(isRegularFile(data.file("drivlook/evidence-signing-key.pem")));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ExportStatus,
    ::testing::Values(
        ExportStatusCase{"Stills", GuardedCommand::SaveJpeg, FileListKind::Event, "", true,
                         saveCurrentStills, "Saved 3 stills to OUT", "*.jpg"},
        ExportStatusCase{"StillsIntoAMissingFolder", GuardedCommand::SaveJpeg, FileListKind::Event,
                         "", false, saveCurrentStills,
                         "Save images as Jpeg: Folder does not exist, Please select folder "
                         "again.",
                         ""},
        ExportStatusCase{"Kml", GuardedCommand::ConvertKml, FileListKind::Log, "", true,
                         exportRoute, "Saved KML to OUT/route.kml", "route.kml"},
        ExportStatusCase{"Gpx", GuardedCommand::ConvertGpx, FileListKind::Log, "trip.gpx", true,
                         nullptr, "Saved GPX to OUT/trip.gpx", "trip.gpx"},
        ExportStatusCase{"CsvIntoAMissingFolder", GuardedCommand::ConvertCsv, FileListKind::Event,
                         "trip.csv", false, nullptr,
                         "Convert to CSV: Save Error OUT/trip.csv: No such file or directory", ""},
        ExportStatusCase{"PrintToPdf", GuardedCommand::Print, FileListKind::Event, "sheets.pdf",
                         true, printOnePage, "Saved PDF to OUT/sheets.pdf", "sheets.pdf"},
        ExportStatusCase{"Backup", GuardedCommand::Backup, FileListKind::Event, "", true,
                         backUpTicked, "Backed up 10 files to OUT", "*"},
        ExportStatusCase{"EvidencePack", GuardedCommand::EvidencePack, FileListKind::Event, "pack",
                         true, nullptr, "Saved evidence pack to OUT/pack", "pack"},
        ExportStatusCase{"EvidencePackCancelled", GuardedCommand::EvidencePack, FileListKind::Event,
                         "pack", true, cancelTheWork,
                         "Evidence pack cancelled; nothing was written", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
