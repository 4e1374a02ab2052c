#include "catalogue/CheckDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/TestSupport.h"
#include "platform/FatVolumeTools.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

class RecordingHost : public NullWorkerHost {
  public:
    void setStatusText(const std::string& text) override {
        if (!text.empty()) phases.push_back(text);
    }
    void finished(int code) override { finishedCode = code; }
    int finishedCode = -1;
    std::vector<std::string> phases;
};

// A card image (never mounted) with FOUND.000 (holding a file), FOUND.001, CH1 and a
// free-cluster count in the FSInfo sector that does not match the FAT.
class FatImage {
  public:
    FatImage() : path_(dir_.file("card.img")) {
        run({"truncate", "-s", "2200M", path_});
        run({"mkfs.fat", "-F", "32", "-s", "64", "-n", "VAVEZARO3", path_});
        run({"mmd", "-i", path_, "::/FOUND.000", "::/FOUND.001", "::/CH1"});
        test::writeFile(dir_.file("f.chk"), "fragment");
        run({"mcopy", "-i", path_, dir_.file("f.chk"), "::/FOUND.000/FILE0000.CHK"});
        run({"mcopy", "-i", path_, dir_.file("f.chk"), "::/FSCK0000.REC"});
        plantWrongFreeCount();
    }
    const std::string& path() const { return path_; }
    bool clean() const { return runProcess({"fsck.fat", "-n", path_}).exitCode == 0; }
    std::vector<std::string> rootNames() const {
        std::vector<std::string> names;
        for (const FatRootEntry& entry : fatImageRootEntries(path_))
            names.push_back(entry.name);
        return names;
    }
    RemovableCard card() const { return makeDirectCards(path_)->list().at(0); }

  private:
    static void run(const std::vector<std::string>& arguments) {
        ProcessResult result = runProcess(arguments);
        ASSERT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.output;
    }
    void plantWrongFreeCount() {
        // FSInfo is sector 1; its free-cluster count sits at byte 488.
        std::fstream image(path_, std::ios::in | std::ios::out | std::ios::binary);
        image.seekp(512 + 488);
        const char wrongCount[4] = {0x39, 0x30, 0, 0};
        image.write(wrongCount, 4);
    }

    test::TempDir dir_;
    std::string path_;
};

bool has(const std::vector<std::string>& folders, const std::string& name) {
    return std::find(folders.begin(), folders.end(), name) != folders.end();
}

std::vector<std::string> names(std::initializer_list<CheckDiskPhase> phases) {
    std::vector<std::string> texts;
    for (CheckDiskPhase phase : phases)
        texts.push_back(CheckDisk::phaseText(LanguageTable(), phase));
    return texts;
}

TEST(CheckDisk, RepairsTheImageAndRemovesWhatTheRepairLeaves) {
    FatImage image;
    ASSERT_FALSE(image.clean());
    auto cards = makeDirectCards(image.path());
    RecordingHost host;
    CheckDiskResult result = CheckDisk(LanguageTable(), *cards).run(image.card(), host);
    EXPECT_EQ(result.status, CheckDiskStatus::Success) << result.detail;
    EXPECT_EQ(result.message, "CheckDisk OK");
    EXPECT_TRUE(result.errorsFound);
    EXPECT_EQ(host.finishedCode, 0);
    EXPECT_EQ(host.phases, names({CheckDiskPhase::Unmount, CheckDiskPhase::Check,
                                  CheckDiskPhase::Repair, CheckDiskPhase::CleanUp}));
    EXPECT_TRUE(image.clean());
    auto root = image.rootNames();
    EXPECT_FALSE(has(root, "FOUND.000"));
    EXPECT_FALSE(has(root, "FOUND.001"));
    EXPECT_FALSE(has(root, "FSCK0000.REC"));
    EXPECT_TRUE(has(root, "CH1"));
}

TEST(CheckDisk, AVolumeThatIsNotFatIsRefusedBeforeAnythingRuns) {
    FatImage image;
    auto cards = makeDirectCards(image.path());
    RemovableCard card = image.card();
    card.fsType = "ext4";
    RecordingHost host;
    CheckDiskResult result = CheckDisk(LanguageTable(), *cards).run(card, host);
    EXPECT_EQ(result.status, CheckDiskStatus::Failure);
    EXPECT_EQ(result.message, "CheckDisk Fail");
    EXPECT_NE(result.detail.find("does not hold a FAT file system"), std::string::npos);
    EXPECT_EQ(host.finishedCode, 1);
    EXPECT_FALSE(image.clean());
    EXPECT_TRUE(has(image.rootNames(), "FOUND.000"));
}

TEST(CheckDisk, CancelLeavesTheCardAsItWas) {
    FatImage image;
    auto cards = makeDirectCards(image.path());
    RecordingHost host;
    host.requestCancel();
    CheckDiskResult result = CheckDisk(LanguageTable(), *cards).run(image.card(), host);
    EXPECT_EQ(result.status, CheckDiskStatus::Cancelled);
    EXPECT_EQ(result.message, "CheckDisk Cancel");
    EXPECT_EQ(host.finishedCode, 2);
    EXPECT_FALSE(image.clean());
    EXPECT_TRUE(has(image.rootNames(), "FOUND.000"));
    EXPECT_TRUE(has(image.rootNames(), "FSCK0000.REC"));
}

}  // namespace
}  // namespace dl
