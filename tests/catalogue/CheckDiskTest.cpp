/*
 * Tests CheckDisk against a damaged FAT card image in three runs: a full run that repairs the
 * image, a refusal when the card reports another file system, and a cancel requested before the
 * run. RecordingHost stands in for the worker host. It keeps each non-empty status text in order
 * and the last finish code, so each test can check the phases reached and the finish code: 0 after
 * success, 1 after failure and 2 after a cancel.
 */
#include "catalogue/CheckDisk.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/FatCardImage.h"

namespace dl {
namespace {

class RecordingHost : public NullWorkerHost {
  public:
    void setStatusText(const std::string& text) override {
        // Empty texts are skipped, so the list compared against names(...) holds only the texts
        // that were set non-empty.
        if (!text.empty()) phases.push_back(text);
    }
    void finished(int code) override { finishedCode = code; }
    int finishedCode = -1;
    std::vector<std::string> phases;
};

using FatImage = test::DamagedCardImage;

bool has(const std::vector<std::string>& folders, const std::string& name) {
    return std::find(folders.begin(), folders.end(), name) != folders.end();
}

// Builds the expected phase list from the same phaseText the checker uses, with a default
// LanguageTable, so the test follows any change in wording.
std::vector<std::string> names(std::initializer_list<CheckDiskPhase> phases) {
    std::vector<std::string> texts;
    for (CheckDiskPhase phase : phases)
        texts.push_back(CheckDisk::phaseText(LanguageTable(), phase));
    return texts;
}

TEST(CheckDisk, RepairsTheImageAndRemovesWhatTheRepairLeaves) {
    FatImage image;
    // The image must start damaged, or the clean() check after the run would prove nothing.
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
    // After a successful run the image must be clean, even though the run reported that errors
    // were found.
    EXPECT_TRUE(image.clean());
    auto root = image.rootNames();
    // The recovery leftovers must be gone from the root, while the ordinary folder CH1 stays.
    EXPECT_FALSE(has(root, "FOUND.000"));
    EXPECT_FALSE(has(root, "FOUND.001"));
    EXPECT_FALSE(has(root, "FSCK0000.REC"));
    EXPECT_TRUE(has(root, "CH1"));
}

TEST(CheckDisk, AVolumeThatIsNotFatIsRefusedBeforeAnythingRuns) {
    FatImage image;
    auto cards = makeDirectCards(image.path());
    RemovableCard card = image.card();
    // Only the reported type changes while the image itself stays FAT, so the refusal comes from
    // fsType alone.
    card.fsType = "ext4";
    RecordingHost host;
    CheckDiskResult result = CheckDisk(LanguageTable(), *cards).run(card, host);
    EXPECT_EQ(result.status, CheckDiskStatus::Failure);
    EXPECT_EQ(result.message, "CheckDisk Fail");
    EXPECT_NE(result.detail.find("does not hold a FAT file system"), std::string::npos);
    EXPECT_EQ(host.finishedCode, 1);
    // The image is still damaged and FOUND.000 is still there, which shows that no check or repair
    // ran.
    EXPECT_FALSE(image.clean());
    EXPECT_TRUE(has(image.rootNames(), "FOUND.000"));
}

TEST(CheckDisk, CancelLeavesTheCardAsItWas) {
    FatImage image;
    auto cards = makeDirectCards(image.path());
    RecordingHost host;
    // Cancel is requested before run starts, so the card must come out untouched.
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
