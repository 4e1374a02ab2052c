// The card tools as a user runs them (drivlook-cli cards, init-card, check-disk): against a
// small stand-in for the desktop's disk service on a private bus, and, where this machine
// has loop devices, on a loop-backed FAT image through the real tools.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/RunCli.h"
#include "common/FatCardImage.h"
#include "common/TestProcesses.h"
#include "common/TestSupport.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

using Lines = std::vector<std::string>;

// Polls every 25 ms, up to 200 times (about 5 s), for a file that a background process creates
// once it is ready; the result comes from a last check, so a file that appears at the very end
// still counts.
bool waitFor(const std::string& path) {
    for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::filesystem::exists(path);
}

ProcessResult run(const std::vector<std::string>& arguments) {
    return runProcess(arguments);
}

// Every card image starts with the label OLDCARD, so fatFacts can show whether the file system was
// rewritten.
void makeFatImage(const std::string& path) {
    test::makeFatImage(path, "OLDCARD");
}

bool isClean(const std::string& image) {
    return test::isCleanFat(image);
}

// Reads file system details such as cluster size and label with mtools' minfo, from an image or
// from a device; MTOOLS_SKIP_CHECK=1 makes mtools skip its usual sanity checks.
std::string fatFacts(const std::string& image) {
    ProcessOptions options;
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    return runProcess({"minfo", "-i", image, "::"}, options).output;
}

// The private bus with the stand-in service for one scenario.
class DesktopServiceTest : public ::testing::Test {
  protected:
    void start(nlohmann::json scenario) {
        // media/card serves as the card's mount folder, where the tools write through the mount.
        std::filesystem::create_directories(dir_.file("media/card"));
        address_ = "unix:path=" + dir_.file("bus");
        bus_ = std::make_unique<test::Background>(std::vector<std::string>{
            "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_});
        ASSERT_TRUE(waitFor(dir_.file("bus"))) << "dbus-daemon did not start";
        test::writeFile(dir_.file("scenario.json"), scenario.dump());
        service_ = std::make_unique<test::Background>(
            std::vector<std::string>{FAKE_UDISKS2, dir_.file("scenario.json"), dir_.file("log"),
                                     dir_.file("ready")},
            std::vector<std::string>{"DBUS_SYSTEM_BUS_ADDRESS=" + address_});
        ASSERT_TRUE(waitFor(dir_.file("ready"))) << "the stand-in service did not start";
    }

    // Makes a fresh FAT image and describes it as a mounted removable card; 2200 MiB is 2306867200
    // bytes, which is about 2.15 GiB and is shown as "2.1 GB".
    nlohmann::json cardBlock() {
        makeFatImage(image());
        return {{"name", "sdb1"},
                {"device", "/dev/sdb1"},
                {"size", 2200.0 * 1024 * 1024},
                {"fsType", "vfat"},
                {"label", "VAVEZARO3"},
                {"vendor", "Generic"},
                {"model", "SD Reader"},
                {"removable", true},
                {"mounted", true},
                {"mountFolder", dir_.file("media/card")},
                {"image", image()}};
    }
    // A non-removable system disk that the tools are expected to refuse.
    nlohmann::json fixedDiskBlock() {
        return {{"name", "sda2"},     {"device", "/dev/sda2"}, {"size", 500e9},
                {"fsType", "ext4"},   {"vendor", "ATA"},       {"model", "Disk"},
                {"removable", false}, {"system", true}};
    }

    test::CliResult cli(std::vector<std::string> arguments) {
        std::filesystem::create_directories(dir_.file("program"));
        arguments.insert(arguments.begin(), {"--program-folder", dir_.file("program")});
        return test::runCli("DBUS_SYSTEM_BUS_ADDRESS=" + address_ +
                                " XDG_CONFIG_HOME=" + dir_.file("config") +
                                " XDG_DOCUMENTS_DIR=" + dir_.file("documents"),
                            arguments);
    }

    // The methods the service was asked to run on the card, in order.
    Lines cardCalls() {
        Lines calls;
        std::istringstream log(test::readFile(dir_.file("log")));
        // For each log line that names the card's object path, the method is the text between the
        // last dot before the first space and that space, so "a.b.Unmount /x/block_devices/sdb1"
        // gives "Unmount"; lines for other devices are dropped.
        for (std::string line; std::getline(log, line);)
            if (line.find("/block_devices/sdb1") != std::string::npos)
                calls.push_back(line.substr(line.rfind('.', line.find(' ')) + 1,
                                            line.find(' ') - line.rfind('.', line.find(' ')) - 1));
        return calls;
    }

    std::string image() const { return dir_.file("card.img"); }
    // Path of a file inside the card's mount folder, where files written through the mount end up.
    std::string mounted(const std::string& relative) const {
        return dir_.file("media/card/" + relative);
    }

    test::TempDir dir_;
    std::string address_;
    // Both are set by start and stay null until it runs.
    std::unique_ptr<test::Background> bus_, service_;
};

// The system disk is left out of the listing; the card's description joins its label, size,
// vendor, model and device.
TEST_F(DesktopServiceTest, ListsRemovableCardsAndRefusesAFixedDisk) {
    start({{"blocks", {cardBlock(), fixedDiskBlock()}}});
    test::CliResult listed = cli({"cards", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    nlohmann::json document = nlohmann::json::parse(listed.out);
    EXPECT_EQ(document["service"], "UDisks2");
    ASSERT_EQ(document["cards"].size(), 1u) << listed.out;
    EXPECT_EQ(document["cards"][0]["description"],
              "VAVEZARO3, 2.1 GB, Generic SD Reader (/dev/sdb1)");
    EXPECT_EQ(document["cards"][0]["mountPoint"], dir_.file("media/card"));

    test::CliResult refused = cli({"init-card", "/dev/sda2", "--quick", "--yes"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Not SD Card Drive: /dev/sda2 is not a removable card"),
              std::string::npos)
        << refused.err;
    // The refusal comes before any call to the service, because the log never names sda2.
    EXPECT_EQ(test::readFile(dir_.file("log")).find("sda2"), std::string::npos);
}

TEST_F(DesktopServiceTest, FormatsThroughTheDeviceTheServiceHandsOver) {
    start({{"blocks", {cardBlock()}}});
    test::CliResult result = cli({"init-card", "/dev/sdb1", "--quick", "--yes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("SD Card Init OK"), std::string::npos) << result.err;
    // The service unmounts the card, hands over the device for writing, rescans it and mounts it
    // again, in that order.
    EXPECT_EQ(cardCalls(), (Lines{"Unmount", "OpenDevice", "Rescan", "Mount"}));
    // The user follows the steps as they happen.
    size_t at = 0;
    // Each step is searched for after the previous one, so the steps must appear in this order;
    // once one is missing the position becomes npos and every later step fails as well.
    for (const char* step :
         {"Unmounting the card", "Writing the FAT file system", "Mounting the card",
          "Writing the folders and settings", "100%", "SD Card Init OK"}) {
        at = result.err.find(step, at);
        EXPECT_NE(at, std::string::npos) << step << " in\n" << result.err;
    }
    // The card holds the recorder's file system, and its folders went in through the mount.
    EXPECT_TRUE(isClean(image()));
    std::string facts = fatFacts(image());
    // The new file system uses 64-sector clusters and carries the card's label again, and its
    // folders and set.ini were written through the mount.
    EXPECT_NE(facts.find("cluster size: 64 sectors"), std::string::npos) << facts;
    EXPECT_NE(facts.find("VAVEZARO3"), std::string::npos) << facts;
    EXPECT_TRUE(std::filesystem::is_regular_file(mounted("config/set.ini")));
    EXPECT_TRUE(std::filesystem::is_directory(mounted("ch3/normal")));
}

struct FormatFailureCase {
    const char* name;
    nlohmann::json scenario;  // merged into the scenario
    const char* told;         // the one line on standard error
    Lines calls;
    // Merged into the card's block by nlohmann's update, which replaces top-level keys;
    // afterListing holds what the service reports once the cards have been listed.
    nlohmann::json block = nlohmann::json::object();  // merged into the card's block
};

// Lets googletest name a row in failure messages instead of printing the struct's raw bytes.
void PrintTo(const FormatFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class FormatFailureThroughService : public DesktopServiceTest,
                                    public ::testing::WithParamInterface<FormatFailureCase> {};

TEST_P(FormatFailureThroughService, SaysWhyAndLeavesTheCardAsItWas) {
    const FormatFailureCase& row = GetParam();
    nlohmann::json block = cardBlock();
    block.update(row.block);
    // An afterListing image is pointed at a second, freshly made image, so the card seen after the
    // listing is a different file system.
    if (block.contains("afterListing") && block["afterListing"].contains("image")) {
        makeFatImage(dir_.file("other.img"));
        block["afterListing"]["image"] = dir_.file("other.img");
    }
    nlohmann::json scenario = {{"blocks", {block}}};
    scenario.update(row.scenario);
    start(scenario);
    test::CliResult result = cli({"init-card", "/dev/sdb1", "--quick", "--yes"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(row.told), std::string::npos) << result.err;
    EXPECT_EQ(cardCalls(), row.calls);
    // After each failure the card still holds the first file system labelled OLDCARD, that file
    // system is clean, and no config folder was written through the mount.
    EXPECT_NE(fatFacts(image()).find("OLDCARD"), std::string::npos);
    EXPECT_TRUE(isClean(image()));
    EXPECT_FALSE(std::filesystem::exists(mounted("config")));
}

// After a refused OpenDevice or a card that vanished, the tools still ask for Mount; a changed
// card is caught before any unmount, and a refused unmount stops everything. The new size, 4000
// MiB, is 4194304000 bytes, shown as 3.9 GB.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFailureThroughService,
    ::testing::Values(
        FormatFailureCase{"AuthorisationRefused",
                          {{"notAuthorised", {"OpenDevice"}}},
                          "Format Fail: not authorised to format /dev/sdb1 (The user dismissed "
                          "the authentication dialog)",
                          Lines{"Unmount", "OpenDevice", "Mount"}},
        FormatFailureCase{"CardRemovedMidway",
                          {{"vanishAfter", "Unmount"}},
                          "Format Fail: the card /dev/sdb1 was removed",
                          Lines{"Unmount", "Mount"}},
        // Another card was put into the reader after the cards were listed: same device,
        // same object path, another card.
        FormatFailureCase{"AnotherCardInTheReader",
                          nlohmann::json::object(),
                          "Format Fail: The card was changed: the serial 0x1111aaaa is now "
                          "0x2222bbbb; the size 2.1 GB (2306867200 bytes) is now 3.9 GB "
                          "(4194304000 bytes); the file system UUID 1111-AAAA is now 2222-BBBB",
                          Lines{"Mount"},
                          {{"serial", "0x1111aaaa"},
                           {"uuid", "1111-AAAA"},
                           {"afterListing",
                            {{"serial", "0x2222bbbb"},
                             {"uuid", "2222-BBBB"},
                             {"size", 4000.0 * 1024 * 1024},
                             {"image", "other"}}}}},
        // Mounted since it was listed, and the unmount is refused: nothing is written.
        FormatFailureCase{"MountedSinceAndNotUnmounted",
                          {{"notAuthorised", {"Unmount"}}},
                          "Format Fail: not authorised to unmount /dev/sdb1",
                          Lines{"Unmount"},
                          {{"mounted", false}, {"afterListing", {{"mounted", true}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A card that was unmounted when it was listed but is mounted at format time is unmounted first,
// and the log must show OpenDevice called with flags 128.
TEST_F(DesktopServiceTest, ACardMountedSinceListingIsUnmountedAndOpenedExclusively) {
    nlohmann::json block = cardBlock();
    block["mounted"] = false;
    block["afterListing"] = {{"mounted", true}};
    start({{"blocks", {block}}});
    test::CliResult result = cli({"init-card", "/dev/sdb1", "--quick", "--yes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(cardCalls(), (Lines{"Unmount", "OpenDevice", "Rescan", "Mount"}));
    EXPECT_NE(test::readFile(dir_.file("log")).find("OpenDevice flags 128"), std::string::npos);
}

struct CheckCase {
    const char* name;
    nlohmann::json scenario;  // merged into the scenario
    int exitCode;
    const char* told;  // on standard error
    Lines calls;
    bool repaired;  // the image is clean afterwards and the fragments are gone
};

void PrintTo(const CheckCase& row, std::ostream* out) {
    *out << row.name;
}

class CheckDiskThroughService : public DesktopServiceTest,
                                public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckDiskThroughService, RepairsOrSaysWhyNot) {
    const CheckCase& row = GetParam();
    nlohmann::json scenario = {{"blocks", {cardBlock()}}};
    scenario.update(row.scenario);
    // The free count is spoiled and two leftover fragment files are placed in the mount folder
    // before the service starts; a repair must make the image clean and remove both files, and a
    // failure must leave all three as they were.
    test::spoilFreeCount(image());
    test::writeFile(mounted("FSCK0000.REC"), "recovered");
    test::writeFile(mounted("FOUND.000/FILE0000.CHK"), "fragment");
    start(scenario);
    test::CliResult result = cli({"check-disk", "/dev/sdb1"});
    EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
    EXPECT_NE(result.err.find(row.told), std::string::npos) << result.err;
    EXPECT_EQ(cardCalls(), row.calls);
    EXPECT_EQ(isClean(image()), row.repaired);
    EXPECT_EQ(std::filesystem::exists(mounted("FSCK0000.REC")), !row.repaired);
    EXPECT_EQ(std::filesystem::exists(mounted("FOUND.000")), !row.repaired);
}

// A refused Repair still ends with Mount, while a card that vanishes after Unmount gets Check but
// no Mount.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckDiskThroughService,
    ::testing::Values(CheckCase{"Repaired", nlohmann::json::object(), 0, "CheckDisk OK",
                                Lines{"Unmount", "Check", "Repair", "Mount"}, true},
                      CheckCase{
                          "AuthorisationRefused",
                          {{"notAuthorised", {"Repair"}}},
                          1,
                          "CheckDisk Fail: not authorised to repair /dev/sdb1 (The user dismissed",
                          Lines{"Unmount", "Check", "Repair", "Mount"},
                          false},
                      CheckCase{"CardRemovedMidway",
                                {{"vanishAfter", "Unmount"}},
                                1,
                                "CheckDisk Fail: the card /dev/sdb1 was removed",
                                Lines{"Unmount", "Check"},
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

// A loop device backed by an image file counts as a card the user attached; with no desktop
// service on the bus the tools run directly, as root.
class LoopDeviceTest : public ::testing::Test {
  protected:
    // Skips unless running as root; otherwise makes the image and attaches it to the first free
    // loop device, whose path losetup prints on the first line of its output.
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root here";
        makeFatImage(dir_.file("card.img"));
        ProcessResult attached = run({"losetup", "-f", "--show", dir_.file("card.img")});
        if (attached.exitCode != 0)
            GTEST_SKIP() << "no loop device can be attached here: " << attached.output;
        loop_ = attached.output.substr(0, attached.output.find('\n'));
    }
    void TearDown() override {
        // Detaches only a device that SetUp attached; a skipped test leaves loop_ empty.
        if (!loop_.empty()) run({"losetup", "-d", loop_});
    }
    test::CliResult cli(std::vector<std::string> arguments) {
        std::filesystem::create_directories(dir_.file("program"));
        arguments.insert(arguments.begin(), {"--program-folder", dir_.file("program")});
        // The bus address names a socket that is never created, so no disk service is found and
        // the tools run directly.
        return test::runCli("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + dir_.file("no-bus") +
                                " XDG_CONFIG_HOME=" + dir_.file("config") +
                                " XDG_DOCUMENTS_DIR=" + dir_.file("documents"),
                            arguments);
    }

    test::TempDir dir_;
    std::string loop_;
};

TEST_F(LoopDeviceTest, RepairsAndInitialisesTheCardEndToEnd) {
    // The image is spoiled while it is detached, then attached again, possibly to another device,
    // so loop_ is read again.
    run({"losetup", "-d", loop_});
    test::spoilFreeCount(dir_.file("card.img"));
    loop_ = run({"losetup", "-f", "--show", dir_.file("card.img")}).output;
    loop_ = loop_.substr(0, loop_.find('\n'));
    ASSERT_FALSE(loop_.empty());
    test::CliResult listed = cli({"cards", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("\"device\": \"" + loop_ + "\""), std::string::npos) << listed.out;

    test::CliResult checked = cli({"check-disk", loop_});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    // check-disk repairs the spoiled free count on the device itself.
    EXPECT_TRUE(isClean(loop_));

    test::CliResult initialised = cli({"init-card", loop_, "--quick", "--yes"});
    ASSERT_EQ(initialised.exitCode, 0) << initialised.err;
    // The same checks as through the service, read from the device: 64-sector clusters, the label,
    // and a set.ini that mtype can read.
    std::string facts = fatFacts(loop_);
    EXPECT_NE(facts.find("cluster size: 64 sectors"), std::string::npos) << facts;
    EXPECT_NE(facts.find("VAVEZARO3"), std::string::npos) << facts;
    ProcessOptions options;
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    EXPECT_EQ(runProcess({"mtype", "-i", loop_, "::/config/set.ini"}, options).exitCode, 0);
}

}  // namespace
}  // namespace dl
