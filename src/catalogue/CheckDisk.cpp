#include "catalogue/CheckDisk.h"

#include <filesystem>

#include "platform/FatVolumeTools.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"
#include "platform/VolumeMount.h"

namespace dl {
namespace {

std::string refusalOf(const std::optional<MountedVolume>& volume) {
    if (!volume) return "the card's drive cannot be found in the mount table";
    if (!volume->removable) return volume->devicePath + " is not a removable drive";
    if (!volume->isFat()) return volume->devicePath + " does not hold a FAT file system";
    return "";
}

bool isFoundFolderName(const std::string& name) {
    return wildcardMatch("FOUND.*", name);
}

}  // namespace

std::string CheckDisk::title(const LanguageTable& texts) {
    return texts.text("GUI", "CheckDisk", "Check Disk");
}

CheckDiskResult CheckDisk::run(const std::string& cardFolder, WorkerHost& host) {
    CheckDiskResult result;
    std::optional<MountedVolume> volume = devices_.volumeOf(cardFolder);
    result.refusal = refusalOf(volume);
    if (!result.refusal.empty()) {
        DL_TRACE("CheckDisk refused: %s", result.refusal.c_str());
        return finish(std::move(result), CheckDiskStatus::Failure, host);
    }
    result.target = volume->devicePath;
    host.setProgressRange(0, 100);
    host.setProgressPos(0);
    host.setStatusText("0");
    if (host.cancelRequested()) return finish(std::move(result), CheckDiskStatus::Cancelled, host);
    // The file system must not be in use while it is repaired: take it off, put it back.
    bool mounted = !volume->isImageFile && !volume->mountPoint.empty();
    if (mounted && !unmountDevice(volume->devicePath)) {
        DL_TRACE("CheckDisk: cannot unmount %s", volume->mountPoint.c_str());
        return finish(std::move(result), CheckDiskStatus::Failure, host);
    }
    ProcessResult repair = repairFatFileSystem(volume->devicePath, &host.cancelFlag());
    result.toolOutput = repair.output;
    if (mounted) {
        auto mountPoint = mountDeviceWithUdisks(volume->devicePath);
        if (mountPoint) volume->mountPoint = *mountPoint;
        // A repaired card that cannot be put back is still a failure for the user.
        if (!mountPoint) repair.exitCode = -1;
    }
    if (repair.cancelled) return finish(std::move(result), CheckDiskStatus::Cancelled, host);
    if (!fatRepairSucceeded(repair))
        return finish(std::move(result), CheckDiskStatus::Failure, host);
    host.setProgressPos(100);
    host.setStatusText("100");
    result.removedFolders = removeFoundFolders(*volume);
    return finish(std::move(result), CheckDiskStatus::Success, host);
}

CheckDiskResult CheckDisk::finish(CheckDiskResult result, CheckDiskStatus status,
                                  WorkerHost& host) const {
    result.status = status;
    switch (status) {
        case CheckDiskStatus::Success:
            result.message = texts_.text("Message", "CheckDiskOK", "CheckDisk OK");
            break;
        case CheckDiskStatus::Failure:
            result.message = texts_.text("Message", "CheckDiskFail", "CheckDisk Fail");
            break;
        case CheckDiskStatus::Cancelled:
            result.message = texts_.text("Message", "CheckDiskCancel", "CheckDisk Cancel");
            break;
    }
    if (status != CheckDiskStatus::Success) {
        host.setProgressPos(0);
        host.setStatusText("");
    }
    host.finished(int(status));
    return result;
}

std::vector<std::string> CheckDisk::removeFoundFolders(const MountedVolume& volume) const {
    std::vector<std::string> removed;
    if (volume.isImageFile) {
        for (const std::string& name : fatImageRootFolders(volume.devicePath))
            if (isFoundFolderName(name) && removeFatImageFolder(volume.devicePath, name))
                removed.push_back(name);
        return removed;
    }
    for (const std::string& folder : findEntries(volume.mountPoint, "FOUND.*", EntryKind::Folder)) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (!error) removed.push_back(fileNameOf(folder));
    }
    return removed;
}

}  // namespace dl
