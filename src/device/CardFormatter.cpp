#include "device/CardFormatter.h"

#include <optional>

#include "platform/Trace.h"
#include "platform/VolumeMount.h"

namespace dl {
namespace {

// The size class, asking for the card type when the size is unknown; none when the user
// chose "Other".
std::optional<CardSizeClass> decideSizeClass(const MountedVolume& volume,
                                             CardInitServices& services) {
    std::optional<CardSizeClass> sizeClass;
    if (volume.totalBytes != 0) {
        sizeClass = sizeClassFor(volume.totalBytes);
    } else {
        Question question{services.texts.gui("Setting", "Setting"), "SelectSDType",
                          services.texts.gui("SelectSDType", "Select SD Card Type for KLT-S")};
        int answer = services.questions.choose(question, {"SD", "SDHC", "Other"});
        if (answer == 0) sizeClass = CardSizeClass::Small;
        if (answer == 1) sizeClass = CardSizeClass::Large;
        if (!sizeClass) return std::nullopt;
    }
    DL_TRACE("big SD:%d", *sizeClass == CardSizeClass::Large ? 1 : 0);
    return sizeClass;
}

// The device must still be a removable one (or still the image file) right before it is
// overwritten.
bool stillSafeToFormat(const MountedVolume& volume, const BlockDevices& devices) {
    std::optional<MountedVolume> now = devices.volumeOf(volume.devicePath);
    if (!now) return false;
    if (volume.isImageFile) return now->isImageFile;
    return !now->isImageFile && now->removable;
}

FormatStatus surfaceCheck(const MountedVolume& volume, WorkerHost& progress) {
    SurfaceCheck outcome = checkSurface(volume.devicePath, volume.totalBytes, [&](int percent) {
        progress.setProgressPos(5 + percent * 85 / 100);
        return !progress.cancelRequested();
    });
    if (outcome == SurfaceCheck::Cancelled) return FormatStatus::Cancelled;
    if (outcome == SurfaceCheck::ReadError)
        DL_TRACE("Surface check failed: %s", volume.devicePath.c_str());
    return outcome == SurfaceCheck::Passed ? FormatStatus::Success : FormatStatus::Failure;
}

FormatStatus makeFileSystem(const MountedVolume& volume, FatType type) {
    FatFormatRequest request{volume.devicePath, type,
                             kCardClusterBytes, volume.sectorBytes,
                             kCardVolumeLabel,  kQuickFormatTimeoutMs};
    ProcessResult result = makeFatFileSystem(request);
    if (result.succeeded()) return FormatStatus::Success;
    DL_TRACE("mkfs.fat failed (%d%s): %s", result.exitCode, result.timedOut ? ", timed out" : "",
             result.output.c_str());
    return FormatStatus::Failure;
}

FormatStatus runFormatSteps(const MountedVolume& volume, FatType type,
                            const CardInitOptions& options, CardInitServices& services) {
    WorkerHost& progress = services.progress;
    if (progress.cancelRequested()) return FormatStatus::Cancelled;
    if (!volume.isImageFile && !unmountDevice(volume.devicePath)) {
        DL_TRACE("Fail to unmount %s", volume.devicePath.c_str());
        return FormatStatus::Failure;
    }
    progress.setProgressPos(5);
    if (!stillSafeToFormat(volume, services.devices)) {
        DL_TRACE("Not a removable device any more: %s", volume.devicePath.c_str());
        return FormatStatus::Failure;
    }
    if (!options.quickFormat) {
        FormatStatus checked = surfaceCheck(volume, progress);
        if (checked != FormatStatus::Success) return checked;
    }
    // mkfs.fat is not interrupted: a half-made file system is worse than waiting for it.
    if (progress.cancelRequested()) return FormatStatus::Cancelled;
    FormatStatus made = makeFileSystem(volume, type);
    if (made == FormatStatus::Success) progress.setProgressPos(100);
    return made;
}

}  // namespace

FormatStatus formatCard(const MountedVolume& volume, const CardInitOptions& options,
                        CardInitServices& services) {
    const DeviceTexts& texts = services.texts;
    services.progress.setProgressRange(0, 100);
    services.progress.setProgressPos(0);
    std::optional<CardSizeClass> sizeClass = decideSizeClass(volume, services);
    FormatStatus status = FormatStatus::Cancelled;
    if (sizeClass)
        status =
            runFormatSteps(volume, fatTypeFor(*sizeClass, volume.totalBytes), options, services);
    if (status == FormatStatus::Success) return status;
    services.progress.setProgressPos(0);
    services.questions.tell(status == FormatStatus::Cancelled
                                ? texts.message("FormatCancel", "Format Cancel")
                                : texts.message("FormatFail", "Format Fail"));
    return status;
}

}  // namespace dl
