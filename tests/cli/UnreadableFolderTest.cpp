// A backup or a card that holds a folder the user cannot read (the root-only lost+found of
// an ext4 disk's root, a damaged folder), as a normal user meets it: verify and backup name
// the folder and go on with everything else.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/RunCli.h"
#include "common/TestProcesses.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

class UnreadableFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setTimeZone("Asia/Seoul");
        // The normal user walks the test's folders but owns none of them.
        ::chmod(dir_.path().c_str(), 0755);
        samplecard::makeSampleCard(card());
        std::filesystem::create_directories(dir_.file("config"));
        ::chmod(dir_.file("config").c_str(), 0777);
        ASSERT_EQ(test::runCommand(test::asNormalUserPrefix() + " test -x " +
                                   test::shellQuote(DRIVLOOK_CLI))
                      .exitCode,
                  0)
            << "the normal user cannot run " << DRIVLOOK_CLI
            << ": build in a folder that other users may enter (not under /root)";
    }

    // drivlook-cli as a normal user: as "nobody" when the tests run as root.
    test::CliResult cli(const std::vector<std::string>& arguments) {
        std::string command = test::asNormalUserPrefix() + " env TZ=Asia/Seoul XDG_CONFIG_HOME=" +
                              test::shellQuote(dir_.file("config")) + " " +
                              test::shellQuote(DRIVLOOK_CLI);
        for (const std::string& argument : arguments)
            command += " " + test::shellQuote(argument);
        return test::runCommand(command);
    }

    // A lost+found with a file in it that only root may read (or, when the tests do not run
    // as root, that nobody may read).
    void addUnreadableFolder(const std::string& folder) {
        std::string lost = folder + "/lost+found";
        test::writeFile(lost + "/#1234", "a fragment");
        ::chmod(lost.c_str(), ::geteuid() == 0 ? 0700 : 0);
    }

    // Makes a folder the normal user may write.
    std::string outFolder(const std::string& name) {
        std::string path = dir_.file(name);
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), 0777);
        return path;
    }

    std::string card() const { return dir_.file("card"); }

    test::TempDir dir_;
};

size_t manifestLines(const std::string& folder) {
    std::istringstream lines(test::readFile(folder + "/SHA256SUMS"));
    size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += !line.empty();
    return count;
}

TEST_F(UnreadableFolderTest, VerifyChecksEveryFileAndNamesTheFolderItCannotRead) {
    std::string backup = outFolder("backup");
    test::CliResult made = test::runCli("TZ=Asia/Seoul XDG_CONFIG_HOME=" + dir_.file("config"),
                                        {"backup", card(), "--all", "--out", backup});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    addUnreadableFolder(backup);
    size_t files = manifestLines(backup);
    ASSERT_GT(files, 10u);

    test::CliResult verified = cli({"verify", backup});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.out, "verified " + std::to_string(files) + " files\n");
    EXPECT_EQ(verified.err, "unreadable: lost+found\n");

    test::CliResult json = cli({"verify", backup, "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_EQ(report["verified"], files);
    EXPECT_TRUE(report["intact"].get<bool>());
    EXPECT_EQ(report["unreadable"], nlohmann::json::array({"lost+found"}));
}

TEST_F(UnreadableFolderTest, BackupAllCopiesTheRestAndNamesTheFolder) {
    addUnreadableFolder(card());
    std::string backup = outFolder("backup");
    test::CliResult result = cli({"backup", card(), "--all", "--out", backup});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Backup finished, but 1 file(s) could not be copied. " + card() +
                              "/lost+found: the folder cannot be read"),
              std::string::npos)
        << result.err;
    // Everything else was copied and checks against the manifest.
    test::CliResult verified = cli({"verify", backup});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_GT(manifestLines(backup), 10u);
    EXPECT_FALSE(std::filesystem::exists(backup + "/lost+found"));
}

}  // namespace
}  // namespace dl
