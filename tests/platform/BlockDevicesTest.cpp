/*
 * Tests the block-device helpers on inputs the test controls. These are a mountinfo text with
 * escapes and a bad line, files and folders in a temporary directory, and a fake sysfs tree built
 * under a TempDir. parseMountInfo's table feeds mountEntryFor and mountEntryOfDevice.
 * SystemBlockDevices can be given its mount table through a function, and SysfsBlockInfo is
 * pointed at the fake tree's root.
 */
#include "platform/BlockDevices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"

namespace dl {
namespace {

// A sysfs tree as the kernel lays it out: class/block/<name> links into devices/.
class FakeSysfs {
  public:
    // Sizes are written in 512-byte sectors and the logical block size is fixed at 4096. A
    // non-empty cardType adds device/type, which the mmc test relies on.
    void addDisk(const std::string& name, const std::string& removable, long long sectors,
                 const std::string& cardType = "") {
        std::string folder = dir_.file("devices/" + name);
        test::writeFile(folder + "/removable", removable + "\n");
        test::writeFile(folder + "/size", std::to_string(sectors) + "\n");
        test::writeFile(folder + "/queue/logical_block_size", "4096\n");
        if (!cardType.empty()) test::writeFile(folder + "/device/type", cardType + "\n");
        link(name, folder);
    }
    // A partition folder sits inside its disk's folder and holds only partition and size.
    // Removable and sector size must therefore come from the parent, as the partition test checks.
    void addPartition(const std::string& disk, const std::string& name, long long sectors) {
        std::string folder = dir_.file("devices/" + disk + "/" + name);
        test::writeFile(folder + "/partition", "1\n");
        test::writeFile(folder + "/size", std::to_string(sectors) + "\n");
        link(name, folder);
    }
    std::string root() const { return dir_.path(); }

  private:
    // Entries under class/block are directory symlinks to the device folders, so the parent disk
    // is reached only by following the link.
    void link(const std::string& name, const std::string& target) {
        std::filesystem::create_directories(dir_.file("class/block"));
        std::filesystem::create_directory_symlink(target, dir_.file("class/block/" + name));
    }
    test::TempDir dir_;
};

// Five lines, one of them garbage that must be dropped. One mount point uses the octal escape \040
// for a space. Optional fields such as shared: and master: come before the - separator.
const char* kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "28 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "90 28 8:17 / /media/user/MY\\040CARD rw,nosuid shared:50 - vfat /dev/sdb1 rw,fmask=0022\n"
    "garbage line\n"
    "91 28 8:33 / /media/user/MY rw master:2 - exfat /dev/sdc1 rw\n";

TEST(BlockDevicesTest, ParsesMountInfoWithEscapesAndOptionalFields) {
    std::vector<MountEntry> table = parseMountInfo(kMountInfo);
    // Dropping the garbage line leaves four entries, so index 2 is the sdb1 line and index 3 the
    // sdc1 line.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[2].source, "/dev/sdb1");
    EXPECT_EQ(table[2].mountPoint, "/media/user/MY CARD");
    EXPECT_EQ(table[2].fsType, "vfat");
    EXPECT_EQ(table[3].fsType, "exfat");
}

TEST(BlockDevicesTest, FindsTheLongestMountPointHoldingAPath) {
    std::vector<MountEntry> table = parseMountInfo(kMountInfo);
    // The longest mount point containing the path wins, so /media/user/MY CARD beats / for its
    // config folder.
    EXPECT_EQ(mountEntryFor(table, "/media/user/MY CARD/config")->source, "/dev/sdb1");
    EXPECT_EQ(mountEntryFor(table, "/media/user/MY")->source, "/dev/sdc1");
    // A folder whose name only starts like a mount point is not inside it.
    EXPECT_EQ(mountEntryFor(table, "/media/user/MYX")->source, "/dev/vda1");
    EXPECT_EQ(mountEntryOfDevice(table, "/dev/sdc1")->mountPoint, "/media/user/MY");
    EXPECT_FALSE(mountEntryOfDevice(table, "/dev/sdz9"));
}

TEST(BlockDevicesTest, ARegularFileIsAnImageVolume) {
    test::TempDir dir;
    // 4096 zero bytes give totalBytes 4096. A regular file's size is its length, and the file
    // counts as an image, not as removable.
    test::writeFile(dir.file("card.img"), std::string(4096, '\0'));
    auto volume = SystemBlockDevices().volumeOf(dir.file("card.img"));
    ASSERT_TRUE(volume);
    EXPECT_TRUE(volume->isImageFile);
    EXPECT_FALSE(volume->removable);
    EXPECT_EQ(volume->totalBytes, 4096u);
    // A path that does not exist yields no volume at all.
    EXPECT_FALSE(SystemBlockDevices().volumeOf(dir.file("missing")));
}

TEST(BlockDevicesTest, AFolderOnAFixedDiskIsNotRemovable) {
    test::TempDir dir;
    // Covered by an entry of a device that is not removable, or by none (a chroot).
    std::vector<MountEntry> covered = {{"/", "ext4", "/dev/drivlook-fixed-disk"}};
    for (const std::vector<MountEntry>& table : {covered, std::vector<MountEntry>()}) {
        // The mount table comes from the function given, so a fixed-disk entry and an empty table
        // are both tried without reading the system's own.
        SystemBlockDevices devices([table] { return table; });
        auto volume = devices.volumeOf(dir.path());
        ASSERT_TRUE(volume) << table.size();
        EXPECT_FALSE(volume->removable);
        EXPECT_FALSE(volume->isImageFile);
        // With no covering entry, the mount point is empty, yet the volume still reports a size.
        EXPECT_EQ(volume->mountPoint, table.empty() ? "" : "/");
        EXPECT_GT(volume->totalBytes, 0u);
    }
}

TEST(BlockDevicesTest, APartitionTakesRemovableAndSectorSizeFromItsDisk) {
    FakeSysfs sysfs;
    sysfs.addDisk("sdb", "1", 4000000);
    sysfs.addPartition("sdb", "sdb1", 3900000);
    SysfsBlockInfo devices(sysfs.root());
    EXPECT_TRUE(devices.isRemovable("/dev/sdb1"));
    // 3900000 sectors times 512 is 1996800000 bytes. Size stays in 512-byte units even though the
    // disk's logical block size is 4096.
    EXPECT_EQ(devices.sizeBytes("/dev/sdb1"), 3900000ull * 512);
    EXPECT_EQ(devices.logicalSectorSize("/dev/sdb1"), 4096);
}

TEST(BlockDevicesTest, FixedDisksAndUnknownDevicesAreNotRemovable) {
    FakeSysfs sysfs;
    sysfs.addDisk("sda", "0", 100);
    sysfs.addPartition("sda", "sda1", 90);
    SysfsBlockInfo devices(sysfs.root());
    EXPECT_FALSE(devices.isRemovable("/dev/sda1"));
    EXPECT_FALSE(devices.isRemovable("/dev/nothing"));
    EXPECT_FALSE(devices.sizeBytes("/dev/nothing"));
    // An unknown device has no size and falls back to a 512-byte sector.
    EXPECT_EQ(devices.logicalSectorSize("/dev/nothing"), 512);
}

TEST(BlockDevicesTest, AnSdCardOnTheMmcBusCountsAsRemovable) {
    FakeSysfs sysfs;
    // removable is 0 here, so the SD card type alone must make the partition count as removable.
    sysfs.addDisk("mmcblk0", "0", 100, "SD");
    sysfs.addPartition("mmcblk0", "mmcblk0p1", 90);
    EXPECT_TRUE(SysfsBlockInfo(sysfs.root()).isRemovable("/dev/mmcblk0p1"));
}

}  // namespace
}  // namespace dl
