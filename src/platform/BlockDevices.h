#pragma once
// Which block device holds a folder (from the mount table), whether it is a removable
// drive (a card reader) with a FAT file system, its size and sector size. The catalogue,
// the check-disk and the card tools ask through the BlockDevices interface, so tests can
// stand a fake or an image file in for a card.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dl {

struct MountedVolume {
    std::string devicePath;  // "/dev/sdb1", or an image file
    std::string mountPoint;  // empty when the volume is not mounted
    std::string fsType;      // "vfat", "msdos", ...; empty when not mounted
    bool removable = false;
    bool isImageFile = false;  // a FAT image file rather than a device (tests, backups)
    uint64_t totalBytes = 0;   // size of the device or image; 0 when unknown
    int sectorBytes = 512;     // logical sector size of the device

    bool isFat() const;
};

class BlockDevices {
  public:
    virtual ~BlockDevices() = default;
    // The volume that holds path (a folder or file on a mounted volume, a block device node
    // or an image file); none when it cannot be told.
    virtual std::optional<MountedVolume> volumeOf(const std::string& path) const = 0;
};

// One line of /proc/self/mountinfo.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// Parses mountinfo text (octal escapes such as "\040" in paths are decoded); malformed
// lines are skipped.
std::vector<MountEntry> parseMountInfo(const std::string& text);

// This machine's mount table; empty when it cannot be read.
std::vector<MountEntry> readMountTable();

// The entry whose mount point is the longest folder prefix of path (path already
// resolved), the last mounted winning among equals.
std::optional<MountEntry> mountEntryFor(const std::vector<MountEntry>& entries,
                                        const std::string& path);

// The last entry that mounts device (compared by real path).
std::optional<MountEntry> mountEntryOfDevice(const std::vector<MountEntry>& entries,
                                             const std::string& device);

// The real path (links, "." and ".." resolved); nullopt when path does not exist.
std::optional<std::string> realPathOf(const std::string& path);

// Total size in bytes of the file system holding path (statvfs).
std::optional<uint64_t> fileSystemTotalBytes(const std::string& path);

// What sysfs tells of a block device. The sysfs root is a parameter so tests can describe
// devices in a folder of their own.
class SysfsBlockInfo {
  public:
    explicit SysfsBlockInfo(std::string sysfsRoot = "/sys") : root_(std::move(sysfsRoot)) {}

    static bool isBlockDeviceNode(const std::string& path);
    // The disk holding device reports removable media ("removable" is 1) or is an SD/MMC
    // card (readers on the MMC bus report 0 there).
    bool isRemovable(const std::string& device) const;
    // Size of the device itself (a partition: the partition) in bytes.
    std::optional<uint64_t> sizeBytes(const std::string& device) const;
    // Logical sector size of the disk holding device; 512 when unknown.
    int logicalSectorSize(const std::string& device) const;

  private:
    std::optional<std::string> deviceFolder(const std::string& device) const;
    std::optional<std::string> diskFolder(const std::string& device) const;

    std::string root_;
};

// The sysfs "removable" flag of a device node, looking at the whole disk of a partition.
bool deviceIsRemovable(const std::string& devicePath);

// The mount table and sysfs of this machine. A regular file is taken as an image file
// (never removable, not mounted); a block device node as that device; a folder that no
// mount entry covers (a chroot, some containers) as a folder on a fixed disk.
class SystemBlockDevices : public BlockDevices {
  public:
    using MountTable = std::function<std::vector<MountEntry>()>;
    explicit SystemBlockDevices(MountTable mountTable = readMountTable)
        : mountTable_(std::move(mountTable)) {}
    std::optional<MountedVolume> volumeOf(const std::string& path) const override;

  private:
    MountTable mountTable_;
};

}  // namespace dl
