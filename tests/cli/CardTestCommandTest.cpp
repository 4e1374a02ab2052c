// drivlook-cli test-card as a user runs it: on an image file (the whole of it, after the
// question), and on a loop device with a file system whose free space is tested while the
// card's files stay as they were.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "platform/ProcessRunner.h"
#include "platform/Sha256.h"

namespace dl {
namespace {

constexpr uint64_t kMb = 1 << 20;

class TestCardCommand : public ::testing::Test {
  protected:
    test::CliResult cli(const std::vector<std::string>& arguments) {
        return test::runCli("XDG_CONFIG_HOME=" + dir_.file("config"), arguments);
    }
    std::string image(uint64_t megabytes) {
        std::string path = dir_.file("card.img");
        test::writeFile(path, "");
        std::filesystem::resize_file(path, megabytes * kMb);
        return path;
    }
    test::TempDir dir_;
};

TEST_F(TestCardCommand, AWholeImageIsVerifiedWithItsSpeeds) {
    std::string card = image(256);
    test::CliResult result = cli({"test-card", "--image", card, "--full", "--yes", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["verifiedBytes"], 256 * kMb);
    EXPECT_EQ(report["testedBytes"], 256 * kMb);
    EXPECT_TRUE(report["firstBadOffset"].is_null());
    EXPECT_FALSE(report["fakeCapacity"].get<bool>());
    EXPECT_GT(report["writeMBps"].get<double>(), 0);
    EXPECT_GT(report["readMBps"].get<double>(), 0);
    // Three cameras at the recorder's default settings: 32 kbytes pictures at 10 fps.
    EXPECT_NEAR(report["neededMBps"].get<double>(), (32 * 1024 * 10 + 8000) / 1e6, 1e-9);
    // The progress ran through writing and reading back.
    EXPECT_NE(result.err.find("Writing the test pattern"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Reading it back"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("100%"), std::string::npos) << result.err;
}

TEST_F(TestCardCommand, TheWholeCardIsTestedOnlyAfterTheQuestion) {
    std::string card = image(64);
    test::writeFile(dir_.file("card.img"), std::string("keep me"));
    std::filesystem::resize_file(card, 64 * kMb);
    test::CliResult asked = cli({"test-card", "--image", card, "--full"});
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_NE(asked.err.find("Test the whole card? Everything on it is erased."), std::string::npos)
        << asked.err;
    EXPECT_EQ(test::readFile(card).substr(0, 7), "keep me");
    // Without --full an image has no mounted file system whose free space could be tested.
    test::CliResult free = cli({"test-card", "--image", card});
    EXPECT_EQ(free.exitCode, 1);
    EXPECT_NE(free.err.find("is not mounted"), std::string::npos) << free.err;
    EXPECT_EQ(test::readFile(card).substr(0, 7), "keep me");
}

// A loop device over an image, mounted: the card a user put in. This kernel has no FAT
// driver, so the card's file system is ext2 (like FAT, it keeps no journal).
class TestCardOnLoopDevice : public TestCardCommand {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
        std::string card = image(64);
        ASSERT_EQ(runProcess({"mkfs.ext2", "-q", "-F", card}).exitCode, 0);
        ProcessResult attached = runProcess({"losetup", "-f", "--show", card});
        if (attached.exitCode != 0) GTEST_SKIP() << "no loop device here: " << attached.output;
        loop_ = attached.output.substr(0, attached.output.find('\n'));
        std::filesystem::create_directories(mounted());
        ASSERT_EQ(runProcess({"mount", "-t", "ext2", loop_, mounted()}).exitCode, 0);
        mountedOk_ = true;
    }
    void TearDown() override {
        if (mountedOk_) runProcess({"umount", mounted()});
        if (!loop_.empty()) runProcess({"losetup", "-d", loop_});
    }
    std::string mounted() const { return dir_.file("media"); }

    std::string loop_;
    bool mountedOk_ = false;
};

TEST_F(TestCardOnLoopDevice, TheFreeSpaceIsTestedAndTheCardsFilesStay) {
    test::writeFile(mounted() + "/config/set.ini",
                    "[SET]\r\nUSECHANNEL1=1\r\nUSECHANNEL2=0\r\nUSECHANNEL3=0\r\n"
                    "PRESIZE1=64\r\nPOSTSIZE1=64\r\nPRERECINT1=30\r\nPOSTRECINT1=30\r\n");
    test::writeFile(mounted() + "/ch1/event/0001.vdd", std::string(3 * kMb, 'v'));
    std::string before = *sha256OfFile(mounted() + "/ch1/event/0001.vdd");
    test::CliResult result = cli({"test-card", loop_, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_GT(report["verifiedBytes"].get<uint64_t>(), 50 * kMb);
    EXPECT_EQ(report["verifiedBytes"], report["testedBytes"]);
    EXPECT_TRUE(report["firstBadOffset"].is_null());
    EXPECT_FALSE(report["fakeCapacity"].get<bool>());
    EXPECT_FALSE(report["full"].get<bool>());
    // One camera of 64 kbytes pictures at 30 fps, with sound: the card's own settings.
    EXPECT_NEAR(report["neededMBps"].get<double>(), (64 * 1024 * 30 + 8000) / 1e6, 1e-9);
    EXPECT_EQ(*sha256OfFile(mounted() + "/ch1/event/0001.vdd"), before);
    EXPECT_FALSE(std::filesystem::exists(mounted() + "/drivlook-card-test"));
}

TEST_F(TestCardOnLoopDevice, TheWholeCardRefusesWhileItCannotBeUnmounted) {
    // The mount is busy: a file on it is open.
    int busy = ::open((mounted() + "/held").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(busy, 0);
    test::CliResult result = cli({"test-card", loop_, "--full", "--yes", "--json"});
    ::close(busy);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("The card test could not run"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::exists(mounted() + "/held"));
}

TEST_F(TestCardOnLoopDevice, TheWholeCardIsTestedOnceUnmounted) {
    test::CliResult result = cli({"test-card", loop_, "--full", "--yes", "--json"});
    mountedOk_ = false;  // unmounted by the test
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["verifiedBytes"], 64 * kMb);
    EXPECT_TRUE(report["firstBadOffset"].is_null());
    EXPECT_FALSE(report["fakeCapacity"].get<bool>());
}

}  // namespace
}  // namespace dl
