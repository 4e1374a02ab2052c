/*
 * Tests saveDeviceSettings, which writes a DeviceSettingModel to a card after a write test, a
 * volume-size check and a save question. When the channel set-up changed, it first asks about
 * backing up and deleting recordings. Tests observe the outcome, the prompt keys in order, the
 * data-service calls and the keys left in set.ini. SetUp places the card on a fake 2000 MB vfat
 * volume and answers Yes to the save question. Each test then overrides answers, volume fields or
 * the write test before calling save.
 */
#include "device/SettingsSaveFlow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "device/DeviceTestSupport.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

constexpr uint64_t kMb = 1 << 20;
using Calls = std::vector<std::string>;

class SettingsSaveFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setTimeZone("Asia/Seoul");
        samplecard::makeSampleCard(card());
        // FakeBlockDevices reports this one volume for any path, including the card folder.
        devices_.volume = MountedVolume{"/dev/sdb1", card(), "vfat", true, false, 2000 * kMb};
        prompts_.answers["SaveCurSetting"] = Answer::Yes;
    }
    std::string card() const { return dir_.file("card"); }
    int savedKey(const std::string& key) const {
        return ProfileFile::readInt(card() + "/config/set.ini", "SET", key, -999);
    }
    // A model read straight from the card, so it reports no set-up change unless a test alters it.
    DeviceSettingModel model() const {
        return DeviceSettingModel(readRecorderSettings(card(), 2000 * kMb),
                                  {1, 2000 * kMb, VideoStandard::Ntsc});
    }
    SaveOutcome save(const DeviceSettingModel& model) {
        SettingsSaveServices services{prompts_, texts_, devices_, data_};
        // A write test that always fails stands for a read-only card; otherwise services keep
        // their own write test.
        if (readOnly_) services.writeTest = [](const std::string&) { return false; };
        // Writes as vendor kind 1 at 540 minutes, the offset of the time zone SetUp fixes.
        return saveDeviceSettings(card(), model, {1, 540, ""}, services);
    }
    // A model whose channel set-up differs from the card (CH3 switched off).
    DeviceSettingModel changedModel() const {
        // The sample card has CH3 used, as the USECHANNEL3 checks below rely on, so switching it
        // off counts as a set-up change.
        DeviceSettingModel changed = model();
        changed.setChannelUsed(2, false);
        return changed;
    }

    test::TempDir dir_;
    LanguageTable languages_;
    DeviceTexts texts_{languages_};
    test::ScriptedPrompts prompts_;
    test::RecordingDataService data_;
    test::FakeBlockDevices devices_;
    bool readOnly_ = false;
};

// A changed pulse type alone is not a set-up change. So only the save question is asked and
// recordings are left alone.
TEST_F(SettingsSaveFlowTest, UnchangedSetupSavesAfterOneQuestion) {
    DeviceSettingModel unchanged = model();
    unchanged.carPulseType().selectValue(2);
    EXPECT_EQ(save(unchanged), SaveOutcome::Saved);
    EXPECT_EQ(prompts_.keys(), Calls{"SaveCurSetting"});
    EXPECT_TRUE(data_.calls.empty());
    EXPECT_EQ(savedKey("CARPULSETYPE"), 2);
}

// The write test runs before any question. On failure only SaveSetFail is shown, even for a
// changed set-up, and set.ini stays byte-identical.
TEST_F(SettingsSaveFlowTest, AReadOnlyCardFailsTheWriteTestBeforeAnyQuestion) {
    readOnly_ = true;
    std::string before = test::readFile(card() + "/config/set.ini");
    EXPECT_EQ(save(changedModel()), SaveOutcome::WriteTestFailed);
    EXPECT_EQ(prompts_.keys(), Calls{"SaveSetFail"});
    EXPECT_TRUE(data_.calls.empty());
    EXPECT_EQ(test::readFile(card() + "/config/set.ini"), before);
}

// The real write test returns true on a writable folder and leaves no test.txt behind. A missing
// folder gives false.
TEST_F(SettingsSaveFlowTest, TheRealWriteTestLeavesNoProbeBehind) {
    EXPECT_TRUE(cardWriteTest(card()));
    EXPECT_FALSE(std::filesystem::exists(card() + "/test.txt"));
    EXPECT_FALSE(cardWriteTest(dir_.file("missing")));
}

// A removable card under 1500 MB is refused with NotSuportSD. The same size on a non-removable
// volume is saved.
TEST_F(SettingsSaveFlowTest, ASmallRemovableCardIsRefused) {
    devices_.volume->totalBytes = 1499 * kMb;
    EXPECT_EQ(save(model()), SaveOutcome::UnsupportedSize);
    EXPECT_EQ(prompts_.keys(), Calls{"NotSuportSD"});
    devices_.volume->removable = false;  // a small backup disk is fine
    EXPECT_EQ(save(model()), SaveOutcome::Saved);
}

struct SetupChangeCase {
    const char* name;
    Answer removeData;
    std::optional<Answer> deleteContinue;
    bool backupSucceeds;
    SaveOutcome outcome;
    Calls calls;
    bool written;
};

void PrintTo(const SetupChangeCase& row, std::ostream* out) {
    *out << row.name;
}

class SetupChangeTest : public SettingsSaveFlowTest,
                        public ::testing::WithParamInterface<SetupChangeCase> {};

// USECHANNEL3 still reads 1 whenever the save did not reach set.ini.
TEST_P(SetupChangeTest, AsksAboutBackupAndDeletesOnlyAfterTheChosenPath) {
    const SetupChangeCase& row = GetParam();
    prompts_.answers["RemoveData"] = row.removeData;
    if (row.deleteContinue) prompts_.answers["DeleteDataContinue"] = *row.deleteContinue;
    data_.backupSucceeds = row.backupSucceeds;
    EXPECT_EQ(save(changedModel()), row.outcome);
    EXPECT_EQ(data_.calls, row.calls);
    EXPECT_EQ(savedKey("USECHANNEL3"), row.written ? 0 : 1);
    EXPECT_TRUE(prompts_.unexpected.empty());
}

// Yes backs up, then closes and deletes. A failed backup stops before closing, and nothing is
// written. No needs a second Yes before deleting without a backup. Cancel stops at the first
// question. The last argument names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetupChangeTest,
    ::testing::Values(
        SetupChangeCase{"BackupThenDelete",
                        Answer::Yes,
                        std::nullopt,
                        true,
                        SaveOutcome::Saved,
                        {"backup", "close", "delete"},
                        true},
        SetupChangeCase{"FailedBackupDeletesNothing",
                        Answer::Yes,
                        std::nullopt,
                        false,
                        SaveOutcome::BackupFailed,
                        {"backup"},
                        false},
        SetupChangeCase{"NoBackupConfirmed",
                        Answer::No,
                        Answer::Yes,
                        true,
                        SaveOutcome::Saved,
                        {"close", "delete"},
                        true},
        SetupChangeCase{"NoBackupNotConfirmed",
                        Answer::No,
                        Answer::No,
                        true,
                        SaveOutcome::Cancelled,
                        {},
                        false},
        SetupChangeCase{
            "Cancel", Answer::Cancel, std::nullopt, true, SaveOutcome::Cancelled, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A No to the save question ends the flow with set.ini unchanged.
TEST_F(SettingsSaveFlowTest, DeclinedSaveWritesNothing) {
    prompts_.answers["SaveCurSetting"] = Answer::No;
    std::string before = test::readFile(card() + "/config/set.ini");
    EXPECT_EQ(save(changedModel()), SaveOutcome::Declined);
    EXPECT_EQ(test::readFile(card() + "/config/set.ini"), before);
}

// An empty card path is caught before the write test, with only NoSDCard shown.
TEST_F(SettingsSaveFlowTest, NoCardFolderIsReported) {
    SettingsSaveServices services{prompts_, texts_, devices_, data_};
    EXPECT_EQ(saveDeviceSettings("", model(), {}, services), SaveOutcome::NoCard);
    EXPECT_EQ(prompts_.keys(), Calls{"NoSDCard"});
}

TEST_F(SettingsSaveFlowTest, AFailedWriteIsReported) {
    // A folder with a file in it where time.ini would be removed: it cannot be.
    test::writeFile(card() + "/config/time.ini/kept", "");
    // The failure comes after the save question was answered, so SaveSetFail follows
    // SaveCurSetting.
    EXPECT_EQ(save(model()), SaveOutcome::WriteFailed);
    EXPECT_EQ(prompts_.keys(), (Calls{"SaveCurSetting", "SaveSetFail"}));
}

}  // namespace
}  // namespace dl
