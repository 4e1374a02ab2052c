/*
 * Mounts and unmounts removable devices by running udisksctl or umount as child processes, each
 * bounded by a 30-second timeout. Success is judged by reading the mount table afterwards, not by
 * the commands' exit statuses.
 */
#include "platform/VolumeMount.h"

#include "platform/BlockDevices.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

constexpr int kMountTimeoutMs = 30000;

ProcessResult runBounded(const std::vector<std::string>& arguments) {
    ProcessOptions options;
    options.timeoutMs = kMountTimeoutMs;
    return runProcess(arguments, options);
}

bool isMounted(const std::string& device) {
    return mountEntryOfDevice(readMountTable(), device).has_value();
}

}  // namespace

bool udisksAvailable() {
    return findProgram("udisksctl").has_value();
}

bool unmountDevice(const std::string& device) {
    // A device that is not mounted counts as success without running anything.
    if (!isMounted(device)) return true;
    if (udisksAvailable())
        runBounded({"udisksctl", "unmount", "--no-user-interaction", "-b", device});
    // A device mounted several times (or where udisks is not running) needs umount itself.
    for (int attempt = 0; attempt < 4 && isMounted(device); ++attempt)
        runBounded({"umount", device});
    // The outcome is read from the mount table after at most four umount runs, one per remaining
    // mount.
    return !isMounted(device);
}

std::optional<std::string> mountDeviceWithUdisks(const std::string& device) {
    if (!udisksAvailable()) return std::nullopt;
    runBounded({"udisksctl", "mount", "--no-user-interaction", "-b", device});
    // The mount point is taken from the mount table, so udisksctl's output is never parsed.
    std::optional<MountEntry> mount = mountEntryOfDevice(readMountTable(), device);
    if (!mount) return std::nullopt;
    return mount->mountPoint;
}

}  // namespace dl
