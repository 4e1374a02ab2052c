// A fake-capacity stick, as people buy them: it claims 64 MB and keeps 32, its second half
// written over its first. It is a loop device over the file that a small FUSE program of the
// tests serves (aliasing-disk). A backup made onto it must fail its verification, and a flow
// that would delete recordings after the backup must leave them on the card.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/RunCli.h"
#include "common/TestProcesses.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "platform/ProcessRunner.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

constexpr int kRealMb = 32;

class FakeStickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
        std::filesystem::create_directories(dir_.file("fuse"));
        served_ = std::make_unique<test::Background>(
            std::vector<std::string>{ALIASING_DISK, std::to_string(kRealMb), dir_.file("fuse")});
        for (int i = 0; i < 200 && fileSize(disk()) != (2LL * kRealMb << 20); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_EQ(fileSize(disk()), 2LL * kRealMb << 20) << "the FUSE stick did not start";
        ProcessResult attached = runProcess({"losetup", "-f", "--show", disk()});
        if (attached.exitCode != 0) GTEST_SKIP() << "no loop device here: " << attached.output;
        loop_ = attached.output.substr(0, attached.output.find('\n'));
    }
    void TearDown() override {
        if (mounted_) runProcess({"umount", stick()});
        if (!loop_.empty()) runProcess({"losetup", "-d", loop_});
        if (served_) runProcess({"umount", dir_.file("fuse")});
    }

    // The stick formatted and mounted as a user's stick (ext2: this kernel has no FAT
    // driver, and ext2 keeps no journal either).
    void mountStick() {
        ASSERT_EQ(runProcess({"mkfs.ext2", "-q", "-F", "-L", "STICK", loop_}).exitCode, 0);
        std::filesystem::create_directories(stick());
        ProcessResult mount = runProcess({"mount", "-t", "ext2", loop_, stick()});
        ASSERT_EQ(mount.exitCode, 0) << mount.output;
        mounted_ = true;
    }

    // ... with data on it that fills it up to just before the half it does not have.
    void mountWithData() {
        ASSERT_NO_FATAL_FAILURE(mountStick());
        ProcessResult filler =
            runProcess({"dd", "if=/dev/urandom", "of=" + stick() + "/holiday.mp4", "bs=1M",
                        "count=" + std::to_string(kRealMb - 1), "conv=fsync"});
        ASSERT_EQ(filler.exitCode, 0) << filler.output;
    }

    test::CliResult cli(const std::vector<std::string>& arguments) {
        return test::runCli("TZ=Asia/Seoul XDG_CONFIG_HOME=" + dir_.file("config"), arguments);
    }

    std::string disk() const { return dir_.file("fuse/disk"); }
    std::string stick() const { return dir_.file("stick"); }

    test::TempDir dir_;
    std::unique_ptr<test::Background> served_;
    std::string loop_;
    bool mounted_ = false;
};

TEST_F(FakeStickTest, TheBackupFailsItsVerificationAndNoRecordingIsDeleted) {
    mountWithData();
    test::setTimeZone("Asia/Seoul");
    std::string card = dir_.file("card");
    samplecard::makeSampleCard(card);
    std::vector<std::string> events = findEntries(card + "/ch1/event", "*.vdd", EntryKind::File);
    ASSERT_FALSE(events.empty());

    // A set-up change removes recordings; they are backed up to the stick first.
    test::CliResult result = cli({"settings", card, "--set", "USECHANNEL3=0", "--backup", stick()});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("could not be copied. " + stick() + "/"), std::string::npos)
        << result.err;
    // The card is as it was: every recording, and the old settings.
    EXPECT_EQ(findEntries(card + "/ch1/event", "*.vdd", EntryKind::File), events);
    EXPECT_EQ(ProfileFile::readInt(card + "/config/set.ini", "SET", "USECHANNEL3", -1), 1);
}

TEST_F(FakeStickTest, TestingTheWholeStickFindsTheCapacityItDoesNotHave) {
    test::CliResult result = cli({"test-card", loop_, "--full", "--yes", "--json"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_TRUE(report["fakeCapacity"].get<bool>());
    EXPECT_EQ(report["testedBytes"], 2 * uint64_t(kRealMb) << 20);
    // The second half read back right; the first came back holding the second.
    EXPECT_EQ(report["verifiedBytes"], uint64_t(kRealMb) << 20);
    EXPECT_EQ(report["firstBadOffset"], 0);
    EXPECT_EQ(report["aliasedFrom"], uint64_t(kRealMb) << 20);
}

TEST_F(FakeStickTest, TestingItsFreeSpaceFindsItToo) {
    mountStick();
    test::CliResult result = cli({"test-card", stick(), "--json"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_TRUE(report["fakeCapacity"].get<bool>()) << result.out;
    EXPECT_FALSE(report["firstBadOffset"].is_null());
    EXPECT_LT(report["verifiedBytes"].get<uint64_t>(), report["testedBytes"].get<uint64_t>());
    EXPECT_FALSE(std::filesystem::exists(stick() + "/drivlook-card-test"));
}

}  // namespace
}  // namespace dl
