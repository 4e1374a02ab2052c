// A stick pulled right after "Saved": the exports go to a stick (a loop device over an image
// file, with ext2: this kernel has no FAT driver, and ext2 keeps no journal either), and the
// image is read at once, as the stick would hold it when pulled (what the kernel still keeps
// in its cache never reached it). Every export, still and PDF is on the stick whole, under
// its own name.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "Mpeg4Card.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

struct PulledCase {
    const char* name;
    std::vector<std::string> arguments;  // CARD, LOG and OUT are replaced
    const char* pattern;                 // the file made on the stick
};

void PrintTo(const PulledCase& c, std::ostream* out) {
    *out << c.name;
}

class PulledStick : public ::testing::TestWithParam<PulledCase> {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
        test::setTimeZone("UTC-9");
        ASSERT_TRUE(test::writeEventAndLogCard(card_.path()));
        test::writeFile(image(), "");
        std::filesystem::resize_file(image(), 64 << 20);
        ASSERT_EQ(runProcess({"mkfs.ext2", "-q", "-F", image()}).exitCode, 0);
        ProcessResult attached = runProcess({"losetup", "-f", "--show", image()});
        if (attached.exitCode != 0) GTEST_SKIP() << "no loop device here: " << attached.output;
        loop_ = attached.output.substr(0, attached.output.find('\n'));
        std::filesystem::create_directories(stick());
        ProcessResult mount = runProcess({"mount", "-t", "ext2", loop_, stick()});
        ASSERT_EQ(mount.exitCode, 0) << mount.output;
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) runProcess({"umount", stick()});
        if (!loop_.empty()) runProcess({"losetup", "-d", loop_});
    }

    std::string image() const { return dir_.file("stick.img"); }
    std::string stick() const { return dir_.file("stick"); }

    test::TempDir dir_, card_, config_;
    std::string loop_;
    bool mounted_ = false;
};

TEST_P(PulledStick, HoldsTheWholeFileRightAfterSaved) {
    std::vector<std::string> arguments = {"--program-folder", DRIVLOOK_PROGRAM_DIR};
    std::string log = findEntries(card_.file("log"), "*.log").front();
    for (std::string argument : GetParam().arguments) {
        if (argument == "CARD") argument = card_.path();
        if (argument == "LOG") argument = log;
        if (argument.starts_with("OUT")) argument = stick() + argument.substr(3);
        arguments.push_back(argument);
    }
    test::CliResult saved = test::runCli("TZ=UTC-9 XDG_CONFIG_HOME=" + config_.path(), arguments);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // Pulled now: the stick holds what reached its image file.
    std::string pulled = dir_.file("pulled.img");
    test::writeFile(pulled, test::readFile(image()));

    std::vector<std::string> made = findEntries(stick(), GetParam().pattern, EntryKind::File);
    ASSERT_EQ(made.size(), 1u);
    std::string name = fileNameOf(made[0]);
    ProcessResult copied =
        runProcess({"debugfs", "-R", "dump \"/" + name + "\" " + dir_.file("from-pulled"), pulled});
    ASSERT_TRUE(std::filesystem::exists(dir_.file("from-pulled")))
        << name << " is not on the pulled stick: " << copied.output;
    std::string bytes = test::readFile(made[0]);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(test::readFile(dir_.file("from-pulled")) == bytes) << name << " differs";
}

INSTANTIATE_TEST_SUITE_P(
    Exports, PulledStick,
    testing::Values(
        PulledCase{"JpegStill",
                   {"stills", "CARD", "--event", "0", "--cameras", "3", "--from",
                    "2010.05.03 12:03:08", "--seconds", "1", "--fps", "1", "--out", "OUT"},
                   "*_rear.jpg"},
        PulledCase{"Avi",
                   {"export-avi", "CARD", "--event", "0", "--cameras", "1", "--out", "OUT",
                    "--name", "trip"},
                   "trip_cam1.avi"},
        PulledCase{
            "Mp4", {"export-mp4", "CARD", "--event", "0", "--out", "OUT/trip.mp4"}, "trip.mp4"},
        PulledCase{"Kml", {"export-kml", "LOG", "--out", "OUT/route.kml"}, "route.kml"},
        PulledCase{
            "Pdf", {"print", "CARD", "--event", "0", "--pdf", "OUT/sheets.pdf"}, "sheets.pdf"}),
    [](const testing::TestParamInfo<PulledCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
