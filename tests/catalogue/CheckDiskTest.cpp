#include "catalogue/CheckDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/TestSupport.h"
#include "platform/FatVolumeTools.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

// Stands a FAT image file in for the card's drive.
class ImageDevices : public BlockDevices {
  public:
    explicit ImageDevices(MountedVolume volume) : volume_(std::move(volume)) {}
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return volume_; }

  private:
    MountedVolume volume_;
};

class RecordingHost : public NullWorkerHost {
  public:
    void finished(int code) override { finishedCode = code; }
    int finishedCode = -1;
};

// A card image (never mounted) with FOUND.000 (holding a file), FOUND.001, CH1 and a
// free-cluster count in the FSInfo sector that does not match the FAT.
class FatImage {
  public:
    FatImage() : path_(dir_.file("card.img")) {
        run({"truncate", "-s", "2200M", path_});
        run({"mkfs.fat", "-F", "32", "-s", "64", "-n", "VAVEZARO3", path_});
        run({"mmd", "-i", path_, "::/FOUND.000", "::/FOUND.001", "::/CH1"});
        test::writeFile(dir_.file("f.chk"), "fragment");
        run({"mcopy", "-i", path_, dir_.file("f.chk"), "::/FOUND.000/FILE0000.CHK"});
        plantWrongFreeCount();
    }
    const std::string& path() const { return path_; }
    bool clean() const { return runProcess({"fsck.fat", "-n", path_}).exitCode == 0; }
    std::vector<std::string> rootFolders() const { return fatImageRootFolders(path_); }

  private:
    static void run(const std::vector<std::string>& arguments) {
        ProcessResult result = runProcess(arguments);
        ASSERT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.output;
    }
    void plantWrongFreeCount() {
        // FSInfo is sector 1; its free-cluster count sits at byte 488.
        std::fstream image(path_, std::ios::in | std::ios::out | std::ios::binary);
        image.seekp(512 + 488);
        const char wrongCount[4] = {0x39, 0x30, 0, 0};
        image.write(wrongCount, 4);
    }

    test::TempDir dir_;
    std::string path_;
};

MountedVolume imageVolume(const std::string& image, bool removable, const char* fsType = "vfat") {
    MountedVolume volume;
    volume.devicePath = image;
    volume.fsType = fsType;
    volume.removable = removable;
    volume.isImageFile = true;
    return volume;
}

bool hasFolder(const std::vector<std::string>& folders, const std::string& name) {
    return std::find(folders.begin(), folders.end(), name) != folders.end();
}

TEST(CheckDisk, RepairsTheImageAndRemovesFoundFolders) {
    FatImage image;
    ASSERT_FALSE(image.clean());
    ImageDevices devices(imageVolume(image.path(), true));
    RecordingHost host;
    CheckDiskResult result = CheckDisk(LanguageTable(), devices).run("/card", host);
    EXPECT_EQ(result.status, CheckDiskStatus::Success) << result.toolOutput;
    EXPECT_EQ(result.message, "CheckDisk OK");
    EXPECT_EQ(host.finishedCode, 0);
    EXPECT_TRUE(image.clean());
    auto folders = image.rootFolders();
    EXPECT_FALSE(hasFolder(folders, "FOUND.000"));
    EXPECT_FALSE(hasFolder(folders, "FOUND.001"));
    EXPECT_TRUE(hasFolder(folders, "CH1"));
}

struct RefusalCase {
    const char* name;
    bool removable;
    const char* fsType;
};

class CheckDiskRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CheckDiskRefusal, RefusedBeforeAnythingRuns) {
    FatImage image;
    ImageDevices devices(imageVolume(image.path(), GetParam().removable, GetParam().fsType));
    RecordingHost host;
    CheckDiskResult result = CheckDisk(LanguageTable(), devices).run("/card", host);
    EXPECT_EQ(result.status, CheckDiskStatus::Failure);
    EXPECT_EQ(result.message, "CheckDisk Fail");
    EXPECT_FALSE(result.refusal.empty());
    EXPECT_EQ(host.finishedCode, 1);
    EXPECT_FALSE(image.clean());
    EXPECT_TRUE(hasFolder(image.rootFolders(), "FOUND.000"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckDiskRefusal,
                         ::testing::Values(RefusalCase{"NotRemovable", false, "vfat"},
                                           RefusalCase{"NotFat", true, "ext4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckDisk, UnknownDriveIsRefused) {
    class NoDevices : public BlockDevices {
        std::optional<MountedVolume> volumeOf(const std::string&) const override { return {}; }
    } devices;
    RecordingHost host;
    CheckDiskResult result = CheckDisk(LanguageTable(), devices).run("/card", host);
    EXPECT_EQ(result.status, CheckDiskStatus::Failure);
    EXPECT_FALSE(result.refusal.empty());
}

TEST(CheckDisk, CancelLeavesFoundFolders) {
    FatImage image;
    ImageDevices devices(imageVolume(image.path(), true));
    RecordingHost host;
    host.requestCancel();
    CheckDiskResult result = CheckDisk(LanguageTable(), devices).run("/card", host);
    EXPECT_EQ(result.status, CheckDiskStatus::Cancelled);
    EXPECT_EQ(result.message, "CheckDisk Cancel");
    EXPECT_EQ(host.finishedCode, 2);
    EXPECT_TRUE(hasFolder(image.rootFolders(), "FOUND.000"));
}

}  // namespace
}  // namespace dl
