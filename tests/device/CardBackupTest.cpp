/*
 * Drives the card backup flow on a sample card built in a temporary folder: runBackupFlow plans
 * the files for a selection, copies them under the output folder, writes a checksum manifest and
 * returns an outcome after telling the user through a prompt. The fixture builds the card and
 * creates an empty output folder in SetUp. The helpers compare what landed there with the card
 * byte for byte and have sha256sum verify the manifest. Separate tests cover cancelling part way,
 * a source file that is missing, overwriting, the start checks and the size line.
 */
#include "device/CardBackup.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/TestSupport.h"
#include "device/BackupManifest.h"
#include "device/DeviceTestSupport.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Every file below folder by its relative path, with its bytes (a backup's manifest aside).
std::map<std::string, std::string> filesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    // Keys are paths relative to folder, e.g. config/set.ini, so a map of the card and a map of a
    // backup compare directly; the manifest is left out of both.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != kBackupManifestName)
            files[fs::relative(entry.path(), folder).string()] = test::readFile(entry.path());
    return files;
}

// sha256sum checks the backup's manifest; the files it names, sorted.
std::vector<std::string> checkedBySha256sum(const std::string& folder) {
    // The listing is written into the folder's parent, so it never shows up among the backup's
    // files.
    std::string listing = folder + "/../sha256sum.out";
    // sha256sum -c exits 0 only when every file the manifest names exists and matches; each such
    // file gets a line like config/set.ini: OK.
    int status = std::system(
        ("cd '" + folder + "' && sha256sum -c " + kBackupManifestName + " > '" + listing + "' 2>&1")
            .c_str());
    EXPECT_EQ(status, 0) << test::readFile(listing);
    std::vector<std::string> names;
    std::stringstream lines(test::readFile(listing));
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with(": OK")) names.push_back(line.substr(0, line.size() - 4));
    // Sorted so it compares with a sorted expected list.
    std::sort(names.begin(), names.end());
    return names;
}

// Cancels once a number of files has been copied.
class CancelAfter : public NullWorkerHost {
  public:
    explicit CancelAfter(int files) : files_(files) {}
    void setProgressPos(int pos) override {
        // The positions count copied files, so with files_ = 5 the cancel is asked for once the
        // fifth file is done.
        if (pos >= files_) requestCancel();
    }

  private:
    int files_;
};

class CardBackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setTimeZone("Asia/Seoul");
        samplecard::makeSampleCard(card());
        fs::create_directories(out());
    }
    std::string card() const { return dir_.file("card"); }
    std::string out() const { return dir_.file("backup"); }
    // The first entry findEntries gives for the pattern in a card folder, or an empty string when
    // nothing matches.
    std::string listed(const std::string& folder, const std::string& pattern) const {
        std::vector<std::string> found =
            findEntries(card() + "/" + folder, pattern, EntryKind::File);
        return found.empty() ? std::string() : found.front();
    }
    BackupOutcome backup(const BackupSelection& selection, WorkerHost& host) {
        // The fixture's prompts are used on every call, so prompts_.keys() gathers every prompt a
        // test caused, in order.
        return runBackupFlow(card(), out(), selection, prompts_, texts_, host);
    }

    test::TempDir dir_;
    LanguageTable languages_;
    DeviceTexts texts_{languages_};
    test::ScriptedPrompts prompts_;
    NullWorkerHost host_;
};

TEST_F(CardBackupTest, ANormalRecordingOnTwoChannelsCopiesTwoVideoPairsOneAudioPairAndConfig) {
    BackupSelection selection;
    selection.normals = {listed("ch1/normal", "0008,*.vdd")};
    ASSERT_EQ(backup(selection, host_), BackupOutcome::Done);
    EXPECT_EQ(prompts_.keys(), Calls{"BackupOK"});
    std::map<std::string, std::string> files = filesBelow(out());
    std::string title = fs::path(selection.normals[0]).stem().string();
    // For a selected title T the expected set is both config files, T.vdd and T.vdx in ch1/normal
    // and ch2/normal, and T.add and T.adx in audio/normal: eight files, none from ch3.
    std::vector<std::string> expected = {"config/set.ini", "config/version.ini"};
    for (const char* stem : {"ch1/normal/", "ch2/normal/"})
        for (const char* extension : {".vdd", ".vdx"})
            expected.push_back(stem + title + extension);
    expected.push_back("audio/normal/" + title + ".add");
    expected.push_back("audio/normal/" + title + ".adx");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> copied;
    for (const auto& [path, bytes] : files) {
        copied.push_back(path);
        // Each copy must match its card file byte for byte.
        EXPECT_EQ(bytes, test::readFile(card() + "/" + path)) << path;
    }
    EXPECT_EQ(copied, expected);
    // The manifest must cover exactly the copied files, no more and no fewer.
    EXPECT_EQ(checkedBySha256sum(out()), expected);
    EXPECT_TRUE(isFolder(out() + "/ch3/event"));  // the whole tree, so it opens like a card
}

TEST_F(CardBackupTest, BackupAllCopiesTheCardButItsProgramFolders) {
    // Files put in pcsw and program must be left out while everything else on the card is copied.
    test::writeFile(card() + "/pcsw/setup.exe", "installer");
    test::writeFile(card() + "/program/firmware.bin", "firmware");
    BackupSelection selection;
    selection.all = true;
    ASSERT_EQ(backup(selection, host_), BackupOutcome::Done);
    std::map<std::string, std::string> expected = filesBelow(card());
    expected.erase("pcsw/setup.exe");
    expected.erase("program/firmware.bin");
    EXPECT_EQ(filesBelow(out()), expected);
    EXPECT_EQ(checkedBySha256sum(out()).size(), expected.size());
}

TEST_F(CardBackupTest, CancelKeepsWhatWasCopiedAndLeavesNoPartialFile) {
    BackupSelection selection;
    selection.all = true;
    CancelAfter host(5);
    ASSERT_EQ(backup(selection, host), BackupOutcome::Cancelled);
    EXPECT_EQ(prompts_.keys(), Calls{"BackupCancel"});
    // An index and its data file are copied together: the cancel comes after 5 or 6 files.
    std::map<std::string, std::string> files = filesBelow(out());
    EXPECT_GE(files.size(), 5u);
    EXPECT_LE(files.size(), 6u);
    for (const auto& [path, bytes] : files)
        EXPECT_EQ(bytes, test::readFile(card() + "/" + path)) << path;
    // A cancelled backup still gets a manifest, and it covers exactly the files that arrived.
    EXPECT_EQ(checkedBySha256sum(out()).size(), files.size());
}

TEST_F(CardBackupTest, AFailedCopyIsReportedNotBackupOk) {
    BackupSelection selection;
    // The first memo is found by listing; the second is a name that does not exist on the sample
    // card.
    selection.memos = {listed("memo", "*.jpg"), card() + "/memo/0099,2012.05.01.10.20.30.jpg"};
    TraceCapture trace;
    ASSERT_EQ(backup(selection, host_), BackupOutcome::SomeFailed);
    EXPECT_EQ(prompts_.keys(), Calls{"BackupCopyFail"});
    EXPECT_TRUE(trace.contains("Copy Failed : " + card() + "/memo/0099,2012.05.01.10.20.30.jpg"));
    // The file that could be copied is kept in the backup despite the failure.
    EXPECT_TRUE(isRegularFile(out() + "/memo/" + fileNameOf(selection.memos[0])));
}

TEST_F(CardBackupTest, AFolderAlreadyHoldingTheFilesIsOverwritten) {
    BackupSelection selection;
    selection.memos = {listed("memo", "*.jpg")};
    std::string target = out() + "/memo/" + fileNameOf(selection.memos[0]);
    // A stale file at the target must end up holding the card's bytes.
    test::writeFile(target, "old");
    ASSERT_EQ(backup(selection, host_), BackupOutcome::Done);
    EXPECT_EQ(test::readFile(target), test::readFile(selection.memos[0]));
}

TEST_F(CardBackupTest, StartChecksSelectionAndFolder) {
    // An empty selection is refused first; then a full selection with an output folder that does
    // not exist is refused, and that folder is not created.
    EXPECT_EQ(backup({}, host_), BackupOutcome::NothingSelected);
    BackupSelection selection;
    selection.all = true;
    EXPECT_EQ(runBackupFlow(card(), dir_.file("missing"), selection, prompts_, texts_, host_),
              BackupOutcome::FolderMissing);
    EXPECT_EQ(prompts_.keys(), (Calls{"NoSelected", "FolderNotExist"}));
    EXPECT_FALSE(fs::exists(dir_.file("missing")));
}

TEST_F(CardBackupTest, SizeLineInMegabytesWithOneDecimal) {
    EXPECT_EQ(backupSizeLine(texts_, 0), "Backup Data Size : 0 MB");
    // (12 << 20) + (3 << 20) / 10 + 1 = 12,897,485 bytes; the integer division drops 0.8 byte, so
    // without the + 1 the value would fall just below 12.3 MiB.
    EXPECT_EQ(backupSizeLine(texts_, (12u << 20) + (3u << 20) / 10 + 1),
              "Backup Data Size : 12.3 MB");
    BackupSelection selection;
    selection.memos = {listed("memo", "*.jpg")};
    // The still's sound has the same name with .aud in place of the four characters of .jpg.
    std::string sound = selection.memos[0].substr(0, selection.memos[0].size() - 4) + ".aud";
    std::vector<BackupItem> plan = planBackup(card(), selection);
    EXPECT_EQ(plan.size(), 4u);  // set.ini, version.ini, the still and its sound
    // The planned size is the sum of the four planned files' sizes.
    EXPECT_EQ(backupSizeBytes(plan), uint64_t(fileSize(selection.memos[0]) + fileSize(sound) +
                                              fileSize(card() + "/config/set.ini") +
                                              fileSize(card() + "/config/version.ini")));
}

}  // namespace
}  // namespace dl
