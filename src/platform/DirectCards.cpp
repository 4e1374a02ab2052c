// The card tools run directly: sysfs and the mount table to find the cards, blkid for what
// they hold, umount/mount, mkfs.fat and fsck.fat. Works for root, and for image files
// (which need no rights beyond the file's own).
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/BlockDevices.h"
#include "platform/FatVolumeTools.h"
#include "platform/FileSearch.h"
#include "platform/ProcessRunner.h"
#include "platform/RemovableCards.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

// mkfs.fat runs get ten minutes; umount and mount get 30 seconds each.
constexpr int kToolTimeoutMs = 30000;
constexpr int kFormatTimeoutMs = 600000;

std::string firstLine(const std::string& text) {
    size_t end = text.find_first_of("\r\n");
    return end == std::string::npos ? text : text.substr(0, end);
}

// What a tool said went wrong: its last line that is not its version banner
// ("mkfs.fat 4.2 (2021-01-31)"), wherever the banner came in the merged output.
std::string problemLine(const std::string& text) {
    // A banner is a line whose first space is followed by a digit and that has no colon: "mkfs.fat
    // 4.2 (2021-01-31)" is skipped, while "mkfs.fat: unable to open /dev/sdb: Permission denied"
    // is kept. Blank lines, including the empty one between CR and LF, are skipped too. The last
    // survivor wins, and empty text gives an empty string.
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t space = line.find(' ');
        bool banner = space != std::string::npos && space + 1 < line.size() &&
                      std::isdigit(static_cast<unsigned char>(line[space + 1])) &&
                      line.find(':') == std::string::npos;
        if (!banner && line.find_first_not_of(" \t") != std::string::npos) found = line;
        start = end + 1;
    }
    return found;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A missing or unreadable sysfs file reads as an empty string, which the callers treat as no
// value.
std::string sysfsText(const std::string& path) {
    return trimmed(firstLine(readFileBytes(path).value_or(std::string())));
}

ProcessResult runBounded(const std::vector<std::string>& arguments, int timeoutMs) {
    ProcessOptions options;
    options.timeoutMs = timeoutMs;
    return runProcess(arguments, options);
}

// What blkid reads from the volume: its file-system type, label and UUID. The cache is
// bypassed: another card may sit behind the same device since the last look.
void probeVolume(RemovableCard& card) {
    // One blkid run per tag, each limited to ten seconds. A non-zero exit, as when a volume has no
    // label, leaves that field as it was, so a type taken from the mount table survives a failed
    // probe.
    for (auto [tag, field] : {std::pair{"TYPE", &card.fsType}, std::pair{"LABEL", &card.label},
                              std::pair{"UUID", &card.uuid}}) {
        ProcessResult value =
            runBounded({"blkid", "-p", "-o", "value", "-s", tag, card.device}, 10000);
        if (value.exitCode == 0) *field = trimmed(firstLine(value.output));
    }
}

// A loop device backed by a file that can be written: an image the user attached.
bool isFileBackedLoop(const std::string& blockFolder) {
    // A missing "ro" file reads as empty, not "0", so such a loop is not counted.
    return !sysfsText(blockFolder + "/loop/backing_file").empty() &&
           sysfsText(blockFolder + "/ro") == "0";
}

bool hasPartitions(const std::string& blockFolder, const std::string& name) {
    // Looks for child folders named after the disk, such as "sdb1" inside "sdb", that carry a
    // "partition" file.
    for (const std::string& entry : findEntries(blockFolder, name + "*", EntryKind::Folder))
        if (isRegularFile(entry + "/partition")) return true;
    return false;
}

std::string driveModel(const std::string& diskFolder) {
    std::string vendor = sysfsText(diskFolder + "/device/vendor");
    std::string model = sysfsText(diskFolder + "/device/model");
    if (model.empty()) model = sysfsText(diskFolder + "/device/name");  // SD cards on MMC
    std::string backing = sysfsText(diskFolder + "/loop/backing_file");
    // A loop device is named after its backing file, whatever its vendor or model say.
    if (!backing.empty()) return "Loop device of " + backing;
    return trimmed(vendor.empty() ? model : vendor + " " + model);
}

std::optional<RemovableCard> cardOfBlock(const std::string& name,
                                         const std::vector<MountEntry>& mounts) {
    std::string folder = "/sys/class/block/" + name;
    std::string device = "/dev/" + name;
    // Only names with a block device node under /dev are considered.
    if (!SysfsBlockInfo::isBlockDeviceNode(device)) return std::nullopt;
    bool partition = isRegularFile(folder + "/partition");
    // A partition's disk is the parent of its resolved sysfs folder, as in
    // SysfsBlockInfo::diskFolder.
    std::string diskFolder = partition ? parentFolderOf(realPathOf(folder).value_or(folder))
                                       : realPathOf(folder).value_or(folder);
    SysfsBlockInfo sysfs;
    // Kept only when the disk is removable or is a writable file-backed loop device.
    if (!sysfs.isRemovable(device) && !isFileBackedLoop(diskFolder)) return std::nullopt;
    if (!partition && hasPartitions(realPathOf(folder).value_or(folder), name))
        return std::nullopt;  // its partitions are the cards
    RemovableCard card;
    card.device = device;
    card.serviceId = device;
    card.sizeBytes = sysfs.sizeBytes(device).value_or(0);
    if (card.sizeBytes == 0) return std::nullopt;  // a reader without a card
    card.sectorBytes = sysfs.logicalSectorSize(device);
    // sysfs gives the partition start in 512-byte units: start 8192 gives an offset of 4,194,304
    // bytes, and an unreadable start gives 0.
    if (partition)
        card.offsetBytes = uint64_t(std::atoll(sysfsText(folder + "/start").c_str())) * 512;
    card.model = driveModel(diskFolder);
    card.serial = sysfsText(diskFolder + "/device/serial");  // SD cards on MMC tell theirs
    // Mount point and type come from the last mount of this exact device; probeVolume may then
    // replace the type.
    if (auto mount = mountEntryOfDevice(mounts, device)) {
        card.mountPoint = mount->mountPoint;
        card.fsType = mount->fsType;
    }
    probeVolume(card);
    return card;
}

bool isMounted(const std::string& device) {
    // Rereads the mount table on each call, so the umount loop in unmount sees the effect of each
    // umount.
    return mountEntryOfDevice(readMountTable(), device).has_value();
}

CardStepResult checkResult(const ProcessResult& run, const std::string& device) {
    if (run.cancelled) return CardStepResult::of(CardStep::Cancelled);
    if (!run.started) return CardStepResult::failed("fsck.fat cannot be run");
    if (run.exitCode == 0) return CardStepResult::done();
    // Exit code 1 is reported as a finished check with consistent set to false rather than as a
    // failure; every other code fails with the tool's first output line.
    if (run.exitCode == 1) {
        CardStepResult result = CardStepResult::done();
        result.consistent = false;
        return result;
    }
    return CardStepResult::failed("fsck.fat cannot check " + device + ": " +
                                  trimmed(firstLine(run.output)));
}

class DirectCards : public RemovableCards {
  public:
    explicit DirectCards(std::optional<std::string> image) : image_(std::move(image)) {}

    std::string serviceName() const override { return "direct"; }

    // When an image file is given, only that image is listed and sysfs is not read.
    std::vector<RemovableCard> list() override {
        if (image_) return imageCards();
        std::vector<RemovableCard> cards;
        std::vector<MountEntry> mounts = readMountTable();
        DIR* folder = ::opendir("/sys/class/block");
        if (!folder) return cards;
        // Every entry of /sys/class/block is tried, whole disks and partitions alike; cardOfBlock
        // drops whatever is not a card.
        while (dirent* entry = ::readdir(folder)) {
            std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            if (auto card = cardOfBlock(name, mounts)) cards.push_back(*card);
        }
        ::closedir(folder);
        // Sorted by device path so that repeated calls list the cards in the same order, e.g.
        // "/dev/sdb1" before "/dev/sdc".
        std::sort(cards.begin(), cards.end(), [](const RemovableCard& a, const RemovableCard& b) {
            return a.device < b.device;
        });
        return cards;
    }

    CardStepResult unmount(const RemovableCard& card) override {
        // Image files are not unmounted; success is reported at once.
        if (card.isImageFile) return CardStepResult::done();
        // A volume mounted in several places needs one umount for each.
        for (int attempt = 0; attempt < 4 && isMounted(card.device); ++attempt)
            runBounded({"umount", card.device}, kToolTimeoutMs);
        // At most four umount runs are made; a device still mounted after them is reported as in
        // use.
        if (isMounted(card.device))
            return CardStepResult::failed(card.device + " is in use and cannot be unmounted");
        return CardStepResult::done();
    }

    CardStepResult mount(const RemovableCard& card) override {
        CardStepResult result = CardStepResult::done();
        // Without the desktop's service the card goes back where it was, if anywhere.
        if (card.isImageFile || card.mountPoint.empty()) return result;
        // A device that is already mounted has its current mount point reported, and nothing is
        // run.
        if (auto entry = mountEntryOfDevice(readMountTable(), card.device)) {
            result.mountPoint = entry->mountPoint;
            return result;
        }
        // The folder is created first in case it no longer exists.
        makeFolders(card.mountPoint);
        ProcessResult run = runBounded({"mount", card.device, card.mountPoint}, kToolTimeoutMs);
        if (!run.succeeded())
            return CardStepResult::failed("cannot mount " + card.device + ": " +
                                          trimmed(firstLine(run.output)));
        result.mountPoint = card.mountPoint;
        return result;
    }

    CardStepResult format(const RemovableCard& card, const CardFormat& formatting,
                          const std::atomic<int>* cancel) override {
        // Cancellation is checked only before the work starts; mkfs.fat itself is not given the
        // flag.
        if (cancel && cancel->load() != 0) return CardStepResult::of(CardStep::Cancelled);
        // The surface check runs only when a progress callback is set, and a read error stops the
        // format before mkfs.fat runs.
        if (formatting.surfaceProgress) {
            SurfaceCheck surface =
                checkSurface(card.device, card.sizeBytes, formatting.surfaceProgress);
            if (surface == SurfaceCheck::Cancelled) return CardStepResult::of(CardStep::Cancelled);
            if (surface == SurfaceCheck::ReadError)
                return CardStepResult::failed("the surface check could not read " + card.device);
        }
        FatFormatRequest request;
        request.target = card.device;
        request.type = formatting.type;
        request.clusterBytes = formatting.clusterBytes;
        // The card's logical sector size goes to mkfs.fat as it is; the format settings supply
        // type, cluster size and label.
        request.sectorBytes = card.sectorBytes;
        request.label = formatting.label;
        request.timeoutMs = kFormatTimeoutMs;
        ProcessResult run = makeFatFileSystem(request);
        if (run.succeeded()) return CardStepResult::done();
        // problemLine drops mkfs.fat's version banner, so the message names the tool's actual
        // complaint.
        return CardStepResult::failed("mkfs.fat failed on " + card.device + ": " +
                                      trimmed(problemLine(run.output)));
    }

    CardStepResult check(const RemovableCard& card, const std::atomic<int>* cancel) override {
        // The cancel flag is passed through to fsck.fat, and checkResult turns its exit into a
        // step result.
        return checkResult(checkFatFileSystem(card.device, cancel), card.device);
    }

    CardStepResult repair(const RemovableCard& card) override {
        // Repair runs without a cancel flag, and fatRepairSucceeded decides which exits count as
        // success.
        ProcessResult run = repairFatFileSystem(card.device, nullptr);
        if (fatRepairSucceeded(run)) return CardStepResult::done();
        return CardStepResult::failed("fsck.fat cannot repair " + card.device + ": " +
                                      trimmed(firstLine(run.output)));
    }

  private:
    std::vector<RemovableCard> imageCards() const {
        // The image path is resolved first so the device names the real file; a missing path, or
        // one that is not a regular file, gives an empty list.
        std::optional<std::string> real = realPathOf(*image_);
        if (!real || !isRegularFile(*real)) return {};
        RemovableCard card;
        card.device = *real;
        card.serviceId = *real;
        card.model = "Image file";
        card.isImageFile = true;
        long long size = fileSize(*real);
        card.sizeBytes = size > 0 ? uint64_t(size) : 0;
        probeVolume(card);
        return {card};
    }

    std::optional<std::string> image_;
};

}  // namespace

// Passing an image file limits the tools to that file; nullopt makes them work on the machine's
// block devices.
std::unique_ptr<RemovableCards> makeDirectCards(std::optional<std::string> imageFile) {
    return std::make_unique<DirectCards>(std::move(imageFile));
}

}  // namespace dl
