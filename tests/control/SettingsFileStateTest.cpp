// The card's set.ini in each state a user may meet it (unreadable, empty, garbage, valid)
// against each way of reaching it (drivlook-cli settings, settings --set, the device-setting
// dialog's OK): a file that cannot be read is reported and left byte for byte; a valid one
// changes in the one key the user changed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <filesystem>
#include <tuple>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "control/device/CDlgSetting.h"
#include "device/DeviceTestSupport.h"
#include "device/RecorderSettings.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

enum class FileState { Unreadable, Empty, Garbage, Valid };
enum class Action { Show, Set, DialogOk };

struct StateCase {
    const char* name;
    FileState state;
    const char* problem;  // what the user is told; nullptr for a valid file
};

const StateCase kStates[] = {
    {"Unreadable", FileState::Unreadable, "cannot read config/set.ini: Permission denied"},
    {"Empty", FileState::Empty, "cannot read config/set.ini: the file is empty"},
    {"Garbage", FileState::Garbage, "cannot read config/set.ini: it holds no [SET] settings"},
    {"Valid", FileState::Valid, nullptr},
};

void PrintTo(const StateCase& row, std::ostream* out) {
    *out << row.name;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class SettingsFileState : public ::testing::TestWithParam<std::tuple<StateCase, Action>> {
  protected:
    void SetUp() override {
        test::setTimeZone("KST-9");
        // Three cameras at 15 frames a second: a rate the three-camera list does not offer.
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 15;
        samplecard::makeSampleCard(card(), options);
        std::filesystem::create_directories(dir_.file("program"));
        prepare(std::get<0>(GetParam()).state);
        before_ = test::readFile(setIni());
    }

    std::string card() const { return dir_.file("card"); }
    std::string setIni() const { return card() + "/config/set.ini"; }

    void prepare(FileState state) {
        switch (state) {
            case FileState::Unreadable:
                std::filesystem::permissions(setIni(), std::filesystem::perms::none);
                break;
            case FileState::Empty:
                test::writeFile(setIni(), "");
                break;
            case FileState::Garbage:
                // What a damaged card can leave: another file's bytes under the name.
                std::filesystem::copy_file(card() + "/ch1/event/0004,2012.05.01.10.21.40.vdx",
                                           setIni(),
                                           std::filesystem::copy_options::overwrite_existing);
                break;
            case FileState::Valid:
                break;
        }
    }

    test::CliResult cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", dir_.file("program")});
        return test::runCli("TZ=KST-9 XDG_CONFIG_HOME=" + dir_.file("config") + " " +
                                test::WithoutFileAccessOverride::commandPrefix(),
                            arguments);
    }

    // The set.ini as it is now, read with full rights.
    std::string bytesNow() {
        std::filesystem::permissions(setIni(), std::filesystem::perms::owner_read,
                                     std::filesystem::perm_options::add);
        return test::readFile(setIni());
    }

    test::TempDir dir_;
    std::string before_;
};

TEST_P(SettingsFileState, IsReportedAndNeverWrittenOver) {
    const auto& [row, action] = GetParam();
    std::string told;
    bool succeeded = false;
    if (action == Action::DialogOk) {
        test::WithoutFileAccessOverride asAUser;
        LanguageTable languages;
        DeviceTexts texts(languages);
        test::ScriptedPrompts prompts;
        prompts.answers = {{"SaveCurSetting", Answer::Yes}};
        test::RecordingDataService data;
        test::FakeBlockDevices devices;
        DeviceSettingServices services{prompts, texts, devices, data, {1, 540, ""}, "", {}};
        CDlgSetting dialog(card(), readRecorderSettings(card(), std::nullopt),
                           {1, std::nullopt, VideoStandard::Pal}, services);
        auto* warning = dialog.findChild<QLabel*>("settingsProblem");
        EXPECT_EQ(warning != nullptr, row.problem != nullptr);
        if (warning) told = warning->text().toStdString();
        EXPECT_FALSE(dialog.recordTimeList()->isEnabled());  // RECMINUTE is shown, not saved
        dialog.recordAudioList()->setCurrentIndex(dialog.recordAudioList()->findData(0));
        dialog.accept();
        succeeded = dialog.result() == QDialog::Accepted;
        EXPECT_EQ(prompts.keys(),
                  std::vector<std::string>{row.problem ? "SetIniUnreadable" : "SaveCurSetting"});
    } else {
        std::vector<std::string> arguments = {"settings", card()};
        if (action == Action::Set) arguments.insert(arguments.end(), {"--set", "RECAUDIO=0"});
        test::CliResult result = cli(arguments);
        succeeded = result.exitCode == 0;
        told = result.err;
        if (row.problem) {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_EQ(result.out, "");
        } else if (action == Action::Show) {
            EXPECT_NE(result.out.find("PRERECINT3=15\n"), std::string::npos) << result.out;
        }
    }
    if (row.problem) {
        EXPECT_FALSE(succeeded);
        EXPECT_NE(told.find(row.problem), std::string::npos) << told;
        EXPECT_EQ(bytesNow(), before_);
        return;
    }
    EXPECT_TRUE(succeeded) << told;
    // Only what the user changed differs: the 15 frames a second and every other key stay.
    std::string expected =
        action == Action::Show ? before_ : replaced(before_, "RECAUDIO=1\r\n", "RECAUDIO=0\r\n");
    EXPECT_EQ(bytesNow(), expected);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<StateCase, Action>>& info) {
    static const char* kActions[] = {"Show", "Set", "DialogOk"};
    return std::string(std::get<0>(info.param).name) + kActions[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileState,
                         ::testing::Combine(::testing::ValuesIn(kStates),
                                            ::testing::Values(Action::Show, Action::Set,
                                                              Action::DialogOk)),
                         caseName);

}  // namespace
}  // namespace dl
