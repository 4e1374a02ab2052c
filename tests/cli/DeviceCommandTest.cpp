// drivlook-cli settings and init-card as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FatTools.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// Runs the CLI against a temporary program folder, config folder and documents folder, with a
// sample card built on first use in the same temporary tree.
class DeviceCommandTest : public ::testing::Test {
  protected:
    // The sample card is written in this process, so its local times are made in Asia/Seoul, the
    // same zone the CLI is given.
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::CliResult cli(std::vector<std::string> arguments) {
        // Every call gets the same --program-folder in front of its own arguments; the folders are
        // created each time, which does nothing once they exist.
        arguments.insert(arguments.begin(), {"--program-folder", dir_.file("program")});
        std::filesystem::create_directories(dir_.file("program"));
        std::filesystem::create_directories(dir_.file("documents"));
        return test::runCli("TZ=Asia/Seoul XDG_CONFIG_HOME=" + dir_.file("config") +
                                " XDG_DOCUMENTS_DIR=" + dir_.file("documents"),
                            arguments);
    }
    // Built only on the first call, so image-only tests never make it and later calls within a
    // test see the changes earlier calls made.
    std::string card() {
        if (!std::filesystem::exists(dir_.file("card")))
            samplecard::makeSampleCard(dir_.file("card"));
        return dir_.file("card");
    }
    std::string setIni() { return card() + "/config/set.ini"; }
    std::string image(uintmax_t megabytes) {
        std::string path = dir_.file("card.img");
        test::writeFile(path, "");
        // Shifting by 20 turns megabytes into bytes: 2000 gives 2,097,152,000; the empty file is
        // extended with zeros to that size.
        std::filesystem::resize_file(path, megabytes << 20);
        return path;
    }
    test::TempDir dir_;
};

// Values stored outside the offered choices are expected back as other values: VIDEOQUALITY1 7
// reads as 3 and CARPULSETYPE 9 as -1.
TEST_F(DeviceCommandTest, ShowsTheSettingsAsReadWithTheChoices) {
    ProfileFile::writeString(setIni(), "SET", "VIDEOQUALITY1", "7");
    ProfileFile::writeString(setIni(), "SET", "CARPULSETYPE", "9");
    auto result = cli({"settings", card(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["set.ini"]["VIDEOQUALITY1"], 3);
    EXPECT_EQ(json["set.ini"]["CARPULSETYPE"], -1);
    EXPECT_EQ(json["set.ini"]["USECHANNEL3"], 1);
    EXPECT_EQ(json["choices"]["frameRate"]["values"], nlohmann::json({1, 5, 10}));
    // The sample card carries no time.ini, so its entry is null.
    EXPECT_TRUE(json["time.ini"].is_null());
}

TEST_F(DeviceCommandTest, SavesChangesAndRemovesTimeIni) {
    test::writeFile(card() + "/config/time.ini", "[SET]\r\nLOCALTIME=2013.02.03;04:05:06\r\n");
    // Two settings and the removal of the manual time in one call; the output is expected to list
    // each change as NAME=value on its own line.
    auto result = cli(
        {"settings", card(), "--set", "CARPULSETYPE=2", "--set", "ACCSEN=8", "--no-manual-time"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ProfileFile::readInt(setIni(), "SET", "CARPULSETYPE", 0), 2);
    EXPECT_EQ(ProfileFile::readInt(setIni(), "SET", "ACCSEN", 0), 8);
    EXPECT_FALSE(std::filesystem::exists(card() + "/config/time.ini"));
    EXPECT_NE(result.out.find("CARPULSETYPE=2\n"), std::string::npos);
}

// USECHANNEL3=0 is a set-up change; with neither --backup nor --delete-recordings and no answer
// given, the command stops with exit 1 and set.ini stays byte for byte the same.
TEST_F(DeviceCommandTest, ASetupChangeStopsAtTheBackupQuestionWithoutAnAnswer) {
    std::string before = test::readFile(setIni());
    auto result = cli({"settings", card(), "--set", "USECHANNEL3=0"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("RemoveData"), std::string::npos);
    EXPECT_EQ(test::readFile(setIni()), before);
}

// A value outside the choices is refused with exit 1 and the choices named; an unknown option
// value or a contradictory pair of options is a usage error, exit 2.
TEST_F(DeviceCommandTest, ValuesThatAreNotOfferedAreRefused) {
    auto result = cli({"settings", card(), "--set", "PRERECINT1=30"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("choices: 1, 5, 10"), std::string::npos);
    EXPECT_EQ(cli({"settings", card(), "--set", "PRESIZE1=8"}).exitCode, 1);
    EXPECT_EQ(cli({"settings", card(), "--video-standard", "secam"}).exitCode, 2);
    EXPECT_EQ(cli({"settings", card(), "--manual-time", "x", "--no-manual-time"}).exitCode, 2);
}

TEST_F(DeviceCommandTest, InitialisesAnImageFile) {
    std::string card = image(2000);
    // Without --yes only the question is printed and the exit code is 1.
    auto asked = cli({"init-card", "--image", card, "--quick"});
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_NE(asked.err.find("Format and Init SD Card ?"), std::string::npos);
    auto result = cli({"init-card", "--image", card, "--quick", "--yes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("SD Card Init OK"), std::string::npos);
    // The formatted image is read as a FAT volume through FatVolumeFiles and must hold
    // config/set.ini.
    EXPECT_TRUE(FatVolumeFiles(card).readFile("config/set.ini"));
}

TEST_F(DeviceCommandTest, RefusesASmallImageAndAFolderInsideACard) {
    // 1000 MB is refused as an unsupported size, while the 2000 MB image above is accepted.
    auto small = cli({"init-card", "--image", image(1000), "--quick", "--yes"});
    EXPECT_EQ(small.exitCode, 1);
    EXPECT_NE(small.err.find("SD Card of not supported size."), std::string::npos);
    auto folder = cli({"init-card", card() + "/config", "--quick", "--yes"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.err.find("Not SD Card Drive"), std::string::npos);
    EXPECT_EQ(cli({"init-card", "--quick", "--yes"}).exitCode, 2);  // no card named
}

// A file named where a device belongs (a virtual machine's disk, a video) is never
// formatted or repaired: it is refused as it is.
TEST_F(DeviceCommandTest, APlainFileGivenAsADeviceIsRefusedAndLeftUntouched) {
    std::string file = dir_.file("disk.vmdk");
    test::writeFile(file, std::string(65536, 'v'));
    for (const char* command : {"init-card", "check-disk"}) {
        auto result = cli({command, file, "--quick", "--yes"});
        // check-disk is run a second time without init-card's flags, and only that second result
        // is checked.
        if (std::string(command) == "check-disk") result = cli({command, file});
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_NE(result.err.find("is a file, not a removable card (an image file needs --image)"),
                  std::string::npos)
            << result.err;
    }
    // After both commands the file still holds its 65536 bytes of 'v'.
    EXPECT_EQ(test::readFile(file), std::string(65536, 'v'));
}

TEST_F(DeviceCommandTest, BackupAllListsLikeTheCard) {
    std::filesystem::create_directories(dir_.file("backup"));
    auto backup = cli({"backup", card(), "--all", "--out", dir_.file("backup")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_NE(backup.err.find("Backup OK"), std::string::npos);
    // Lists a folder with its own path replaced by ROOT everywhere, so a card and its backup
    // compare as equal text when their layouts below the root match.
    auto scan = [this](const std::string& folder) {
        std::string out = cli({"scan", folder}).out;
        for (size_t at; (at = out.find(folder)) != std::string::npos;)
            out.replace(at, folder.size(), "ROOT");
        return out;
    };
    std::string listed = scan(card());
    EXPECT_NE(listed.find("ROOT/ch1/event/"), std::string::npos);
    EXPECT_EQ(scan(dir_.file("backup")), listed);
}

TEST_F(DeviceCommandTest, BackupOfRowsAndRowsThatDoNotExist) {
    std::filesystem::create_directories(dir_.file("backup"));
    auto backup = cli({"backup", card(), "--memo", "0", "--out", dir_.file("backup")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    // Memo row 0 alone fills backup/memo with two files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.file("backup/memo")),
                            std::filesystem::directory_iterator()),
              2);  // the still and its sound
    // A row that does not exist fails with exit 1, while --all together with a chosen row is a
    // usage error, exit 2.
    EXPECT_EQ(cli({"backup", card(), "--memo", "9", "--out", dir_.file("backup")}).exitCode, 1);
    EXPECT_EQ(
        cli({"backup", card(), "--all", "--memo", "0", "--out", dir_.file("backup")}).exitCode, 2);
}

TEST_F(DeviceCommandTest, ASetupChangeWithBackupCopiesThenDeletesRecordings) {
    std::filesystem::create_directories(dir_.file("backup"));
    // The backup keeps each file's path below the card, so the event must turn up at the same
    // relative path under the backup folder and be gone from the card.
    std::string event = "/ch1/event/0004,2012.05.01.10.21.40.vdd";
    ASSERT_TRUE(std::filesystem::exists(card() + event));
    auto result =
        cli({"settings", card(), "--set", "USECHANNEL3=0", "--backup", dir_.file("backup")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir_.file("backup") + event));
    EXPECT_FALSE(std::filesystem::exists(card() + event));
    EXPECT_EQ(ProfileFile::readInt(setIni(), "SET", "USECHANNEL3", -1), 0);
}

TEST_F(DeviceCommandTest, ASetupChangeWithoutBackupDeletesRecordings) {
    auto result = cli({"settings", card(), "--set", "RECINGMODE2=2", "--delete-recordings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(findEntries(card() + "/ch1/normal", "*.vdd").empty());
    EXPECT_EQ(ProfileFile::readInt(setIni(), "SET", "RECINGMODE2", -1), 2);
    // MAXEVENTNUM is not named in the call; the test expects it rewritten to 15 as a result of the
    // RECINGMODE2 change.
    EXPECT_EQ(ProfileFile::readInt(setIni(), "SET", "MAXEVENTNUM", -1), 15);  // modes mixed
}

}  // namespace
}  // namespace dl
