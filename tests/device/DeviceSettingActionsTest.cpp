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
    test::ScriptedQuestions questions_;
    test::RecordingDataService data_;
};

TEST_F(DeviceSettingActionsTest, CopiesTheInstallerIntoPcsw) {
    test::writeFile(program() + "/setup.exe", "installer bytes");
    EXPECT_TRUE(runCopyPcSoftware(program(), card(), questions_, texts_));
    EXPECT_EQ(test::readFile(card() + "/pcsw/setup.exe"), "installer bytes");
    EXPECT_EQ(questions_.asked, Calls{"CopyOK"});
}

TEST_F(DeviceSettingActionsTest, AMissingInstallerIsACopyFailure) {
    std::filesystem::create_directories(program());
    EXPECT_FALSE(runCopyPcSoftware(program(), card(), questions_, texts_));
    EXPECT_EQ(questions_.asked, Calls{"CopyFail"});
}

TEST_F(DeviceSettingActionsTest, DeletesRecordingsOnlyAfterYes) {
    questions_.answers["DeleteRecData"] = Answer::No;
    runDataInitialisation(card(), {true, false}, questions_, texts_, data_);
    EXPECT_TRUE(data_.calls.empty());
    questions_.answers["DeleteRecData"] = Answer::Yes;
    runDataInitialisation(card(), {true, false}, questions_, texts_, data_);
    EXPECT_EQ(data_.calls, (Calls{"close", "delete"}));
    EXPECT_EQ(questions_.asked, (Calls{"DeleteRecData", "DeleteRecData", "CompleteDeleteData"}));
    EXPECT_TRUE(isRegularFile(card() + "/config/set.ini"));
}

TEST_F(DeviceSettingActionsTest, InitialisingTheConfigFileDeletesSetIniOnly) {
    runDataInitialisation(card(), {false, true}, questions_, texts_, data_);
    EXPECT_FALSE(isRegularFile(card() + "/config/set.ini"));
    EXPECT_TRUE(isRegularFile(card() + "/config/version.ini"));
    EXPECT_EQ(questions_.asked, Calls{"CompleteDeleteConfig"});
    EXPECT_TRUE(data_.calls.empty());
}

}  // namespace
}  // namespace dl
