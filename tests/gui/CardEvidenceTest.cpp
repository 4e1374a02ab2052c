// Opening a card kept as evidence in the window: a recording a power cut left too short is
// deleted as the recorder does, or left on the card and named when the viewer's setting says
// so; a backup is never changed and is checked against its manifest while the viewer is used.
// The status bar says what happened.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStatusBar>
#include <QTest>

#include "catalogue/CardFixture.h"
#include "common/TestProcesses.h"
#include "common/TestSupport.h"
#include "control/CDlgViewerSetting.h"
#include "device/BackupManifest.h"
#include "device/CardBackup.h"
#include "gui/CMainFrame.h"
#include "platform/FileSearch.h"
#include "platform/WorkerHost.h"

namespace dl {
namespace {

struct OpeningCase {
    const char* name;
    bool keepSetting;  // "Leave damaged files on the card" ticked in the viewer settings
    bool backup;       // the folder opened is a backup of the card
    bool cut;          // a recording's data file is cut to a few bytes
    bool deleted;
    std::vector<std::string> status;  // what the status bar says after the folder
    bool differs;                     // a message names what differs from the manifest
};

void PrintTo(const OpeningCase& c, std::ostream* out) {
    *out << c.name;
}

class OpeningEvidence : public ::testing::TestWithParam<OpeningCase> {
  protected:
    OpeningEvidence() {
        test::setTimeZone("UTC");
        AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
        frame = std::make_unique<CMainFrame>(context, SkinDescription{},
                                             AppFonts::fromSystemFont(QFont()));
        frame->setPrompts(&prompts);
        frame->setMountSource([] { return std::vector<MountEntry>{{"/", "ext4", "/dev/root"}}; });
    }

    test::SampleCard card;
    test::TempDir config, backup;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    test::ScriptedPrompts prompts{context.texts};
    std::unique_ptr<CMainFrame> frame;
};

const char* const kCut = "ch1/event/0007,2012.05.01.10.35.30.vdd";

TEST_P(OpeningEvidence, DeletesOrLeavesTheCutRecordingAndChecksABackup) {
    const OpeningCase& c = GetParam();
    if (c.keepSetting) {
        CDlgViewerSetting settings(context.texts, context.settings, prompts, frame.get());
        settings.keepDamagedBox()->setChecked(true);
        settings.accept();
    }
    std::string folder = card.root();
    if (c.backup) {
        NullWorkerHost host;
        BackupReport report =
            runBackup(backup.path(), planBackup(card.root(), {.all = true}), host);
        ASSERT_TRUE(report.failures.empty());
        folder = backup.path();
    }
    std::string cut = folder + "/" + kCut;
    if (c.cut) card.truncateTo(cut, 4);

    frame->openCard(folder);
    EXPECT_EQ(isRegularFile(cut), !c.deleted);
    if (c.backup) {
        // Until the check ends (its result comes through the window's event loop).
        EXPECT_TRUE(frame->statusBar()->currentMessage().endsWith(
            "  |  Checking the backup against its manifest..."));
        QTRY_VERIFY_WITH_TIMEOUT(frame->statusBar()->currentMessage().contains("Backup"), 30000);
    }
    std::string status = frame->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(status.rfind(folder, 0), 0u) << status;
    std::string expected;
    for (std::string part : c.status) {
        if (size_t mark = part.find("$$$"); mark != std::string::npos)
            part.replace(mark, 3, std::to_string(readBackupManifest(backup.path()).size()));
        expected += "  |  " + part;
    }
    EXPECT_EQ(status.substr(folder.size()), expected);
    // The status bar names a few damaged files; a message names every one, a line each.
    const bool damaged = c.status.front().rfind("Damaged files", 0) == 0;
    ASSERT_EQ(prompts.shown().size(), size_t(damaged) + size_t(c.differs));
    if (damaged) {
        std::string full = c.status.front();
        full.replace(full.find(": "), 2, ":\n");
        for (size_t at = full.find(", "); at != std::string::npos; at = full.find(", "))
            full.replace(at, 2, "\n");
        EXPECT_EQ(prompts.shown().front().text, full);
    }
    if (c.differs) EXPECT_EQ(prompts.shown().back().text, folder + "\n" + c.status.back());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OpeningEvidence,
    ::testing::Values(
        OpeningCase{"CardDeletesTheCutRecording",
                    false,
                    false,
                    true,
                    true,
                    {"Damaged files deleted (2): ch1/event/0007,2012.05.01.10.35.30.vdd, "
                     "ch1/event/0007,2012.05.01.10.35.30.vdx"},
                    false},
        OpeningCase{"CardKeepsItForTheSetting",
                    true,
                    false,
                    true,
                    false,
                    {"Damaged files left on the card (1): ch1/event/0007,2012.05.01.10.35.30.vdd"},
                    false},
        OpeningCase{
            "BackupIsVerified", false, true, false, false, {"Backup verified: $$$ files"}, false},
        OpeningCase{"CutBackupIsLeftAndItsChangeNamed",
                    false,
                    true,
                    true,
                    false,
                    {"Damaged files left on the card (1): ch1/event/0007,2012.05.01.10.35.30.vdd",
                     "Backup differs from its manifest: changed (1): "
                     "ch1/event/0007,2012.05.01.10.35.30.vdd"},
                    true}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

// A backup holding a folder its user cannot read (the root-only lost+found of an ext4 disk's
// root) is checked to its end on the window's worker, as a normal user meets it: the status
// bar counts the files verified and names the folder.
TEST(OpenedBackupAsUser, NamesTheFolderItCannotReadAndGoesOn) {
    if (auto child = test::rerunAsNormalUser()) {
        EXPECT_EQ(child->exitCode, 0) << child->out << child->err;
        EXPECT_NE(child->out.find("[  PASSED  ] 1 test"), std::string::npos) << child->out;
        return;
    }
    test::setTimeZone("UTC");
    test::SampleCard card;
    test::TempDir config, backup;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
    test::ScriptedPrompts prompts{context.texts};
    CMainFrame frame(context, SkinDescription{}, AppFonts::fromSystemFont(QFont()));
    frame.setPrompts(&prompts);
    frame.setMountSource([] { return std::vector<MountEntry>{{"/", "ext4", "/dev/root"}}; });
    NullWorkerHost host;
    BackupReport report = runBackup(backup.path(), planBackup(card.root(), {.all = true}), host);
    ASSERT_TRUE(report.failures.empty());
    test::writeFile(backup.file("lost+found/#1234"), "a fragment");
    ASSERT_EQ(::chmod(backup.file("lost+found").c_str(), 0), 0);

    frame.openCard(backup.path());
    QTRY_VERIFY_WITH_TIMEOUT(frame.statusBar()->currentMessage().contains("Backup"), 30000);
    std::string status = frame.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(status.ends_with("  |  Backup verified: " + std::to_string(report.copied) +
                                 " files; unreadable: lost+found"))
        << status;
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
}  // namespace dl
