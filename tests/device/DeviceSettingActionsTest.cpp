/*
 * Tests the device-setting actions on a sample card built in a temporary folder. The first action
 * copies the viewer's package from a program folder into the card's pcsw folder. The second
 * initialises the recorded data or the settings file. Each test calls a free function with
 * scripted prompts and a recording data service, then checks the prompt keys asked in order, the
 * data-service calls and the files left on the card. SetUp fixes the time zone and rebuilds the
 * sample card before every test.
 */
#include "device/DeviceSettingActions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "device/DeviceTestSupport.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

using Calls = std::vector<std::string>;

class DeviceSettingActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setTimeZone("Asia/Seoul");
        samplecard::makeSampleCard(card());
    }
    std::string card() const { return dir_.file("card"); }
    std::string program() const { return dir_.file("program"); }

    test::TempDir dir_;
    LanguageTable languages_;
    DeviceTexts texts_{languages_};
    test::ScriptedPrompts prompts_;
    test::RecordingDataService data_;
};

TEST_F(DeviceSettingActionsTest, CopiesTheViewersPackageIntoPcsw) {
    // The newest version, compared as versions (0.10 is newer than 0.9).
    test::writeFile(program() + "/drivlook_0.2.0_amd64.deb", "older package");
    // Sorted as plain strings, "0.9.1" would come after "0.10.0", so this file is the one that
    // shows whether versions are compared by number.
    test::writeFile(program() + "/drivlook_0.10.0_amd64.deb", "package bytes");
    test::writeFile(program() + "/drivlook_0.9.1_amd64.deb", "older package");
    // A package with another name is never picked, even with a higher version than the drivlook
    // ones.
    test::writeFile(program() + "/other_1.0_amd64.deb", "not ours");
    EXPECT_TRUE(runCopyPcSoftware(program(), card(), prompts_, texts_));
    EXPECT_EQ(test::readFile(card() + "/pcsw/drivlook_0.10.0_amd64.deb"), "package bytes");
    // Only the chosen package is copied; older drivlook packages stay behind in the program
    // folder.
    EXPECT_FALSE(std::filesystem::exists(card() + "/pcsw/drivlook_0.9.1_amd64.deb"));
    EXPECT_FALSE(std::filesystem::exists(card() + "/pcsw/other_1.0_amd64.deb"));
    EXPECT_EQ(prompts_.keys(), Calls{"CopyOK"});
}

// An empty program folder makes the copy return false after a single NoPcSoftware prompt, and pcsw
// is not even created.
TEST_F(DeviceSettingActionsTest, AProgramFolderWithoutAPackageIsSaidAsSuch) {
    std::filesystem::create_directories(program());
    EXPECT_FALSE(runCopyPcSoftware(program(), card(), prompts_, texts_));
    EXPECT_EQ(prompts_.keys(), Calls{"NoPcSoftware"});
    EXPECT_FALSE(std::filesystem::exists(card() + "/pcsw"));
}

// The pair {true, false} selects recordings only. On No the data service is not touched at all. On
// Yes loaded data is closed before the files are deleted, and completion is reported once.
TEST_F(DeviceSettingActionsTest, DeletesRecordingsOnlyAfterYes) {
    prompts_.answers["DeleteRecData"] = Answer::No;
    runDataInitialisation(card(), {true, false}, prompts_, texts_, data_);
    EXPECT_TRUE(data_.calls.empty());
    prompts_.answers["DeleteRecData"] = Answer::Yes;
    runDataInitialisation(card(), {true, false}, prompts_, texts_, data_);
    EXPECT_EQ(data_.calls, (Calls{"close", "delete"}));
    EXPECT_EQ(prompts_.keys(), (Calls{"DeleteRecData", "DeleteRecData", "CompleteDeleteData"}));
    EXPECT_TRUE(isRegularFile(card() + "/config/set.ini"));
}

// The pair {false, true} selects the settings file only: set.ini goes, version.ini stays, and no
// question is asked before deleting.
TEST_F(DeviceSettingActionsTest, InitialisingTheConfigFileDeletesSetIniOnly) {
    runDataInitialisation(card(), {false, true}, prompts_, texts_, data_);
    EXPECT_FALSE(isRegularFile(card() + "/config/set.ini"));
    EXPECT_TRUE(isRegularFile(card() + "/config/version.ini"));
    EXPECT_EQ(prompts_.keys(), Calls{"CompleteDeleteConfig"});
    EXPECT_TRUE(data_.calls.empty());
}

}  // namespace
}  // namespace dl
