#include "device/CardInitialiser.h"

#include <filesystem>

#include "device/CardFormatter.h"
#include "device/DeviceSettingActions.h"
#include "device/RecorderSettings.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/Trace.h"
#include "platform/VolumeMount.h"

namespace dl {
namespace {

// The recorder's folder tree, in the order it is created.
constexpr const char* kCardFolders[] = {"config",       "log",        "audio",      "audio/event",
                                        "audio/normal", "ch1",        "ch1/event",  "ch1/normal",
                                        "ch2",          "ch2/event",  "ch2/normal", "ch3",
                                        "ch3/event",    "ch3/normal", "memo"};

bool isFatFamily(const MountedVolume& volume) {
    return volume.isFat() || volume.fsType == "exfat";
}

// The card behind target: an image file, a removable block device, or the mount point of
// a removable FAT volume. A folder inside a card, or anything on a fixed disk, is not one.
std::optional<MountedVolume> cardVolumeOf(const std::string& target, const BlockDevices& devices) {
    std::optional<MountedVolume> volume = devices.volumeOf(target);
    std::optional<std::string> real = realPathOf(target);
    if (!volume || !real) return std::nullopt;
    if (volume->isImageFile) return volume;
    if (!volume->removable) return std::nullopt;
    bool isDevice = *real == volume->devicePath;
    bool isVolumeRoot = !volume->mountPoint.empty() && *real == volume->mountPoint;
    if (isDevice || (isVolumeRoot && isFatFamily(*volume))) return volume;
    return std::nullopt;
}

std::optional<std::string> readCardSettings(const MountedVolume& volume) {
    if (!volume.mountPoint.empty())
        return readFileBytes(cardSettingsPath(volume.mountPoint, kSetIni));
    return FatVolumeFiles(volume.devicePath).readFile(std::string(kConfigFolder) + "/" + kSetIni);
}

// Keeps the card's set.ini in the documents folder; the path of the copy, or "" when the
// card has none or it could not be kept.
std::string keepCardSettings(const MountedVolume& volume, const CardInitContext& context) {
    std::optional<std::string> bytes = readCardSettings(volume);
    std::string saved = joinPath(context.documentsFolder, kSavedSettingsName);
    if (!bytes || context.documentsFolder.empty() || !writeFileAtomically(saved, *bytes)) return {};
    return saved;
}

void removeFile(const std::string& path) {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove(path, error);
}

bool writeFolderTree(const FatVolumeFiles& files) {
    bool ok = true;
    for (const char* folder : kCardFolders)
        if (!files.makeFolder(folder)) {
            DL_TRACE("Fail to create folder %s", folder);
            ok = false;
        }
    return ok;
}

bool writeSettingsFile(const FatVolumeFiles& files, const std::string& savedCopy,
                       bool keepSettings) {
    std::string path = std::string(kConfigFolder) + "/" + kSetIni;
    if (keepSettings) {
        std::optional<std::string> bytes =
            savedCopy.empty() ? std::nullopt : readFileBytes(savedCopy);
        if (bytes && files.writeFile(path, *bytes)) return true;
        DL_TRACE("Backup config fail");
    }
    return files.writeFile(path, defaultSetIniBytes());
}

void copyInstaller(const FatVolumeFiles& files, const std::string& programFolder) {
    files.makeFolder(kPcSoftwareFolder);
    std::optional<std::string> installer =
        findEntry(programFolder, kInstallerFileName, EntryKind::File);
    if (installer &&
        !files.copyFileIn(*installer, std::string(kPcSoftwareFolder) + "/" + kInstallerFileName))
        DL_TRACE("Fail to copy %s", installer->c_str());
}

bool fillCard(const MountedVolume& volume, const CardInitOptions& options,
              const CardInitContext& context, const std::string& savedCopy) {
    FatVolumeFiles files(volume.devicePath);
    bool ok = writeFolderTree(files);
    ok = writeSettingsFile(files, savedCopy, options.keepSettings) && ok;
    copyInstaller(files, context.programFolder);
    if (context.vendorKind != 1)
        ok = files.writeFile(std::string(kConfigFolder) + "/" + kSystemIni,
                             systemIniBytes(context.timezoneMinutes, context.videoStandard)) &&
             ok;
    return ok;
}

// Mounts a formatted device again; tells the user to re-insert it when that is not
// possible here.
void bringCardBack(const MountedVolume& volume, CardInitServices& services) {
    if (volume.isImageFile || volume.mountPoint.empty()) return;  // it was not mounted before
    if (mountEntryOfDevice(readMountTable(), volume.devicePath)) return;
    if (std::optional<std::string> root = mountDeviceWithUdisks(volume.devicePath)) {
        if (services.cardFolderChanged) services.cardFolderChanged(*root);
        return;
    }
    services.questions.tell(
        services.texts.message("ReinsertSDCard", "Please remove the SD card and insert it again."));
}

}  // namespace

CardSizeClass sizeClassFor(uint64_t totalBytes) {
    return (totalBytes >> 20) >= kLargeCardMb ? CardSizeClass::Large : CardSizeClass::Small;
}

FatType fatTypeFor(CardSizeClass sizeClass, uint64_t totalBytes) {
    if (sizeClass == CardSizeClass::Large) return FatType::Fat32;
    return (totalBytes >> 20) >= kFat16LimitMb ? FatType::Fat32 : FatType::Fat16;
}

InitOutcome initialiseCard(const std::string& target, const CardInitOptions& options,
                           const CardInitContext& context, CardInitServices& services) {
    const DeviceTexts& texts = services.texts;
    UserQuestions& questions = services.questions;
    std::optional<MountedVolume> volume = cardVolumeOf(target, services.devices);
    if (!volume) {
        questions.tell(texts.message("NotSDDrive", "Not SD Card Drive"));
        return InitOutcome::NotSdDrive;
    }
    if (volume->totalBytes != 0 && (volume->totalBytes >> 20) < kMinimumCardMb) {
        questions.tell(texts.message("NotSuportSD", "SD Card of not supported size."));
        return InitOutcome::UnsupportedSize;
    }
    if (!questions.confirm(texts.message("InitSDCard", "Format and Init SD Card ?")))
        return InitOutcome::Declined;
    std::string savedCopy = keepCardSettings(*volume, context);
    services.recordedData.closeLoaded();
    FormatStatus status = formatCard(*volume, options, services);
    if (status != FormatStatus::Success) {
        removeFile(savedCopy);
        bringCardBack(*volume, services);
        return status == FormatStatus::Cancelled ? InitOutcome::FormatCancelled
                                                 : InitOutcome::FormatFailed;
    }
    bool filled = fillCard(*volume, options, context, savedCopy);
    removeFile(savedCopy);
    bringCardBack(*volume, services);
    questions.tell(filled ? texts.message("InitSDCardOK", "SD Card Init OK")
                          : texts.message("InitSDCardFail", "SD Card Init Fail"));
    return filled ? InitOutcome::Done : InitOutcome::WriteFailed;
}

}  // namespace dl
