/*
 * Finds which volume holds a path by combining /proc/self/mountinfo, the sysfs folders under
 * /sys/class/block, and stat/statvfs on the path. volumeOf resolves the path, then treats it as an
 * image file, a block device node, a mounted folder or an uncovered folder, in that order.
 * SysfsBlockInfo maps a device node to its sysfs folder and whole disk for removability, size and
 * sector size. Nothing is cached: each call rereads the mount table and sysfs.
 */
#include "platform/BlockDevices.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <sstream>

#include "platform/FileSearch.h"

namespace dl {
namespace {

// A backslash followed by three octal digits becomes one byte, so "/media/My\040Card" gives
// "/media/My Card"; any other backslash is copied as it stands.
std::string decodeOctalEscapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(char(std::strtol(digits.c_str(), nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Matches whole path components: "/mnt/card" covers "/mnt/card" and "/mnt/card/DCIM" but not
// "/mnt/cards". "/" is handled apart because the character after it is never "/".
bool isFolderPrefix(const std::string& folder, const std::string& path) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string firstLineOf(const std::string& path) {
    std::string text = readFileBytes(path).value_or(std::string());
    size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// Only plain digits, at most 18 of them, are accepted, so strtoll cannot overflow; empty, signed
// or spaced text gives nullopt.
std::optional<long long> numberIn(const std::string& path) {
    std::string text = firstLineOf(path);
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoll(text.c_str(), nullptr, 10);
}

MountedVolume imageVolume(const std::string& path) {
    MountedVolume volume;
    volume.devicePath = path;
    volume.isImageFile = true;
    long long size = fileSize(path);
    // A fileSize of zero or less is reported as 0, the "unknown" size.
    volume.totalBytes = size > 0 ? uint64_t(size) : 0;
    return volume;
}

MountedVolume deviceVolume(const std::string& device, const std::vector<MountEntry>& table) {
    SysfsBlockInfo sysfs;
    MountedVolume volume;
    volume.devicePath = device;
    volume.removable = sysfs.isRemovable(device);
    volume.totalBytes = sysfs.sizeBytes(device).value_or(0);
    volume.sectorBytes = sysfs.logicalSectorSize(device);
    // An unmounted device keeps mount point and type empty.
    if (auto entry = mountEntryOfDevice(table, device)) {
        volume.mountPoint = entry->mountPoint;
        volume.fsType = entry->fsType;
    }
    return volume;
}

// A folder that no mount entry covers: nothing says it is removable, so it is taken as a
// folder on a fixed disk of the size its file system reports.
MountedVolume fixedFolderVolume(const std::string& folder) {
    MountedVolume volume;
    volume.totalBytes = fileSystemTotalBytes(folder).value_or(0);
    return volume;
}

}  // namespace

bool MountedVolume::isFat() const {
    return fsType == "vfat" || fsType == "msdos" || fsType == "fat";
}

std::vector<MountEntry> parseMountInfo(const std::string& text) {
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        // The optional fields before "-" vary in number, so type and source are found from the
        // separator, not by position. In the example the dash is word 7, giving {"/mnt/parent",
        // "ext3", "/dev/root"}.
        size_t dash = 0;
        while (dash < words.size() && words[dash] != "-")
            ++dash;
        if (words.size() < 5 || dash < 5 || dash + 2 >= words.size()) continue;
        entries.push_back(
            {decodeOctalEscapes(words[4]), words[dash + 1], decodeOctalEscapes(words[dash + 2])});
    }
    return entries;
}

std::vector<MountEntry> readMountTable() {
    return parseMountInfo(readFileBytes("/proc/self/mountinfo").value_or(std::string()));
}

std::optional<MountEntry> mountEntryFor(const std::vector<MountEntry>& entries,
                                        const std::string& path) {
    // ">=" lets a later entry of equal length win; for "/media/card/DCIM", "/media/card" beats
    // "/".
    std::optional<MountEntry> best;
    for (const MountEntry& entry : entries)
        if (isFolderPrefix(entry.mountPoint, path) &&
            (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = entry;
    return best;
}

std::optional<MountEntry> mountEntryOfDevice(const std::vector<MountEntry>& entries,
                                             const std::string& device) {
    // Both sides go through realpath, so a "/dev/disk/by-label/CARD" link matches "/dev/sdb1";
    // sources that are not paths, such as "tmpfs", are compared as written.
    std::string wanted = realPathOf(device).value_or(device);
    std::optional<MountEntry> found;
    for (const MountEntry& entry : entries)
        if (realPathOf(entry.source).value_or(entry.source) == wanted) found = entry;
    return found;
}

std::optional<std::string> realPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

std::optional<uint64_t> fileSystemTotalBytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // Widened to 64 bits before multiplying: 7,800,000 blocks of 4096 bytes give 31,948,800,000.
    return uint64_t(info.f_blocks) * uint64_t(info.f_frsize);
}

bool SysfsBlockInfo::isBlockDeviceNode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

std::optional<std::string> SysfsBlockInfo::deviceFolder(const std::string& device) const {
    // "/dev/sdb1" becomes "sdb1", and the /sys/class/block link is resolved to the device's real
    // folder, which diskFolder needs to step up to the parent disk; "." and ".." are refused.
    std::string name = fileNameOf(realPathOf(device).value_or(device));
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return realPathOf(root_ + "/class/block/" + name);
}

std::optional<std::string> SysfsBlockInfo::diskFolder(const std::string& device) const {
    std::optional<std::string> folder = deviceFolder(device);
    if (!folder) return std::nullopt;
    // A partition's own folder has a "partition" file; the disk is its parent.
    if (isRegularFile(joinPath(*folder, "partition"))) return parentFolderOf(*folder);
    return folder;
}

bool SysfsBlockInfo::isRemovable(const std::string& device) const {
    std::optional<std::string> disk = diskFolder(device);
    if (!disk) return false;
    // A missing sysfs file reads as empty and matches neither test.
    if (firstLineOf(joinPath(*disk, "removable")) == "1") return true;
    std::string cardType = firstLineOf(joinPath(*disk, "device/type"));
    return cardType == "SD" || cardType == "MMC";
}

std::optional<uint64_t> SysfsBlockInfo::sizeBytes(const std::string& device) const {
    std::optional<std::string> folder = deviceFolder(device);
    if (!folder) return std::nullopt;
    std::optional<long long> sectors = numberIn(joinPath(*folder, "size"));
    // Example: 62,333,952 units give 31,914,983,424 bytes; zero or unreadable counts give nullopt.
    if (!sectors || *sectors <= 0) return std::nullopt;
    return uint64_t(*sectors) * 512u;  // sysfs counts 512-byte units whatever the device
}

int SysfsBlockInfo::logicalSectorSize(const std::string& device) const {
    std::optional<std::string> disk = diskFolder(device);
    if (!disk) return 512;
    std::optional<long long> size = numberIn(joinPath(*disk, "queue/logical_block_size"));
    // Only powers of two from 512 to 32768 pass: 520 fails since 520 & 519 is 512, not 0.
    if (!size || *size < 512 || *size > 32768 || (*size & (*size - 1)) != 0) return 512;
    return int(*size);
}

bool deviceIsRemovable(const std::string& devicePath) {
    // A mount source that is not a block device node, such as "tmpfs", is never removable.
    return SysfsBlockInfo::isBlockDeviceNode(devicePath) &&
           SysfsBlockInfo().isRemovable(devicePath);
}

std::optional<MountedVolume> SystemBlockDevices::volumeOf(const std::string& path) const {
    std::optional<std::string> real = realPathOf(path);
    if (!real) return std::nullopt;
    // Regular files are tested first, so an image file is never looked up in the mount table.
    if (isRegularFile(*real)) return imageVolume(*real);
    std::vector<MountEntry> table = mountTable_();
    if (SysfsBlockInfo::isBlockDeviceNode(*real)) return deviceVolume(*real, table);
    auto entry = mountEntryFor(table, *real);
    if (!entry) return fixedFolderVolume(*real);
    // Mount point and type are set again because deviceVolume looks up the device's last mount,
    // which may be a different folder from the one covering path.
    MountedVolume volume = deviceVolume(entry->source, table);
    volume.mountPoint = entry->mountPoint;
    volume.fsType = entry->fsType;
    volume.removable = deviceIsRemovable(entry->source);
    // The size of a mounted volume is the size of its file system, as the user sees it.
    if (auto total = fileSystemTotalBytes(*real)) volume.totalBytes = *total;
    return volume;
}

}  // namespace dl
