// The AVI and still export dialogs' checks in their order, lists and messages.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "export/AviExportDialogModel.h"
#include "export/StillExportDialogModel.h"

namespace dl {
namespace {

using test::TempDir;

// A check goes ahead (key nullptr) or is refused with the message of key.
void expectCheck(const StartCheck& check, const char* key) {
    // A null key expects go; otherwise the refusal is compared by message key, not by translated
    // text.
    if (key == nullptr) {
        EXPECT_EQ(check.result, StartCheck::kGo);
        return;
    }
    EXPECT_EQ(check.result, StartCheck::kRefused);
    EXPECT_EQ(check.message.key, key);
}

// Each refused case breaks one check while leaving every later one broken too, so the key shows
// which check runs first: name, then camera, then duration, then folder.
struct AviStartCase {
    const char* name;
    AviExportValues values;  // folder "" stands for the test's folder
    const char* key;         // nullptr: go
};

class AviExportStart : public testing::TestWithParam<AviStartCase> {};

TEST_P(AviExportStart, ChecksInOrder) {
    TempDir dir;
    AviExportValues values = GetParam().values;
    // An empty folder is replaced by the test's existing folder, so the Good case gets past the
    // folder check.
    if (values.folder.empty()) values.folder = dir.path();
    expectCheck(AviExportDialogModel::validateStart(values), GetParam().key);
}

// A name of a single blank counts as no name; "/missing" in every refused case shows that the
// folder is checked last.
INSTANTIATE_TEST_SUITE_P(
    Cases, AviExportStart,
    testing::Values(AviStartCase{"Good", {"", "clip", 1, 10}, nullptr},
                    AviStartCase{"NoName", {"/missing", " ", 0, 0}, "EnterFileName"},
                    AviStartCase{"NoCamera", {"/missing", "clip", 0, 0}, "NoSelCamera"},
                    AviStartCase{"NoDuration", {"/missing", "clip", 4, 0}, "AVIError"},
                    AviStartCase{"MissingFolder", {"/missing", "clip", 4, 5}, "FolderNotExist"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AviExportDialogModel, ListsNameAndMessages) {
    // From 2010, 5, 3 and 12:03:07 the name reads 20100503_120307; the third field (1) and the
    // final 450 do not appear in it.
    EXPECT_EQ(AviExportDialogModel::defaultBaseName({2010, 5, 1, 3, 12, 3, 7, 450}),
              "20100503_120307");
    // 14.97 fps gives 15 rates, a 60 fps source stops at 30, and 0.1 fps still offers the single
    // rate 1.
    EXPECT_EQ(AviExportDialogModel::rateItems(14.97f).size(), 15u);
    EXPECT_EQ(AviExportDialogModel::rateItems(60.0f).back(), 30);
    EXPECT_EQ(AviExportDialogModel::rateItems(0.1f), std::vector<int>{1});
    std::vector<std::string> qualities = AviExportDialogModel::qualityItems();
    ASSERT_EQ(qualities.size(), 10u);
    // The initial item both reads "70 %" and maps to quality 70.
    EXPECT_EQ(qualities[AviExportDialogModel::kInitialQualityItem], "70 %");
    EXPECT_EQ(AviExportDialogModel::qualityOfItem(AviExportDialogModel::kInitialQualityItem), 70);
    EXPECT_EQ(AviExportDialogModel::completionMessage(kExportDone).defaultText, "AVI OK");
    EXPECT_EQ(AviExportDialogModel::completionMessage(kExportCancelled).defaultText, "AVI Cancel");
    EXPECT_EQ(AviExportDialogModel::completionMessage(kExportFailed).defaultText, "AVI Error");
    EXPECT_FALSE(AviExportDialogModel::displayWarning(32).has_value());
    EXPECT_EQ(AviExportDialogModel::displayWarning(16)->key, "NoTrueColorOSDWarn");
}

// Values are folder, camera selection, duration and whether the stills go to printing; an empty
// folder again stands for the test's folder.
struct StillSaveCase {
    const char* name;
    StillExportValues values;
    const char* key;
};

class StillExportSave : public testing::TestWithParam<StillSaveCase> {};

TEST_P(StillExportSave, ChecksInOrder) {
    TempDir dir;
    StillExportValues values = GetParam().values;
    if (values.folder.empty()) values.folder = dir.path();
    expectCheck(StillExportDialogModel::validateSave(values), GetParam().key);
}

// Without a duration, printing is refused with PrintError instead of SaveJpegError, and printing
// skips the folder check, so "/missing" goes ahead.
INSTANTIATE_TEST_SUITE_P(
    Cases, StillExportSave,
    testing::Values(StillSaveCase{"Good", {"", 1, 3, false}, nullptr},
                    StillSaveCase{"NoDuration", {"/missing", 0, 0, false}, "SaveJpegError"},
                    StillSaveCase{"NoDurationPrinting", {"/missing", 0, 0, true}, "PrintError"},
                    StillSaveCase{"NoCamera", {"/missing", 0, 3, false}, "NoSelCamera"},
                    StillSaveCase{"PrintingNeedsNoFolder", {"/missing", 2, 3, true}, nullptr},
                    StillSaveCase{"MissingFolder", {"/missing", 2, 3, false}, "FolderNotExist"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StillExportDialogModel, RatesOfAThirtyFpsRecording) {
    // A 30.2 fps recording offers 30 rates, as 14.97 fps gave the AVI dialog 15.
    EXPECT_EQ(StillExportDialogModel::rateItems(30.2f).size(), 30u);
    EXPECT_EQ(StillExportDialogModel::resultMessage(true).defaultText, "Save Jpeg OK");
    EXPECT_EQ(StillExportDialogModel::messageCaption(false).defaultText, "Save images as Jpeg");
}

}  // namespace
}  // namespace dl
