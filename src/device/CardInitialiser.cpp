#include "device/CardInitialiser.h"

#include <filesystem>

#include "device/CardFormatter.h"
#include "device/DeviceSettingActions.h"
#include "device/RecorderSettings.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// The recorder's folder tree, in the order it is created.
constexpr const char* kCardFolders[] = {"config",       "log",        "audio",      "audio/event",
                                        "audio/normal", "ch1",        "ch1/event",  "ch1/normal",
                                        "ch2",          "ch2/event",  "ch2/normal", "ch3",
                                        "ch3/event",    "ch3/normal", "memo"};

std::unique_ptr<VolumeFiles> filesOf(const std::string& mountPoint, const RemovableCard& card) {
    if (!mountPoint.empty()) return std::make_unique<FolderVolumeFiles>(mountPoint);
    return std::make_unique<FatVolumeFiles>(card.device);
}

// Keeps the card's set.ini in the documents folder; the path of the copy, or "" when the
// card has none or it could not be kept.
std::string keepCardSettings(const RemovableCard& card, const CardInitContext& context) {
    std::optional<std::string> bytes =
        card.mountPoint.empty()
            ? FatVolumeFiles(card.device).readFile(std::string(kConfigFolder) + "/" + kSetIni)
            : readFileBytes(cardSettingsPath(card.mountPoint, kSetIni));
    std::string saved = joinPath(context.documentsFolder, kSavedSettingsName);
    if (!bytes || context.documentsFolder.empty() || !writeFileAtomically(saved, *bytes)) return {};
    return saved;
}

void removeFile(const std::string& path) {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove(path, error);
}

bool writeFolderTree(const VolumeFiles& files) {
    bool ok = true;
    for (const char* folder : kCardFolders)
        if (!files.makeFolder(folder)) {
            DL_TRACE("Fail to create folder %s", folder);
            ok = false;
        }
    return ok;
}

bool writeSettingsFile(const VolumeFiles& files, const std::string& savedCopy, bool keepSettings) {
    std::string path = std::string(kConfigFolder) + "/" + kSetIni;
    if (keepSettings) {
        std::optional<std::string> bytes =
            savedCopy.empty() ? std::nullopt : readFileBytes(savedCopy);
        if (bytes && files.writeFile(path, *bytes)) return true;
        DL_TRACE("Backup config fail");
    }
    return files.writeFile(path, defaultSetIniBytes());
}

void copyInstaller(const VolumeFiles& files, const std::string& programFolder) {
    files.makeFolder(kPcSoftwareFolder);
    std::optional<std::string> package = installablePackageIn(programFolder);
    if (!package) {
        DL_TRACE("No installable package in %s", programFolder.c_str());
        return;
    }
    if (!files.copyFileIn(*package, std::string(kPcSoftwareFolder) + "/" + fileNameOf(*package)))
        DL_TRACE("Fail to copy %s", package->c_str());
}

bool fillCard(const VolumeFiles& files, const CardInitOptions& options,
              const CardInitContext& context, const std::string& savedCopy) {
    bool ok = writeFolderTree(files);
    ok = writeSettingsFile(files, savedCopy, options.keepSettings) && ok;
    copyInstaller(files, context.programFolder);
    if (context.vendorKind != 1)
        ok = files.writeFile(std::string(kConfigFolder) + "/" + kSystemIni,
                             systemIniBytes(context.timezoneMinutes, context.videoStandard)) &&
             ok;
    return ok;
}

// Puts a card back where the user finds it: the mount point, told to the caller, or ""
// when it stays unmounted (an image file, or a card no service can mount here).
std::string bringCardBack(const RemovableCard& card, RemovableCards& cards,
                          CardInitServices& services) {
    if (card.isImageFile) return {};
    CardStepResult back = cards.mount(card);
    if (!back.ok()) {
        DL_TRACE("Cannot mount %s: %s", card.device.c_str(), back.detail.c_str());
        if (!card.mountPoint.empty())
            services.prompts.tell(
                Tone::Warning, DeviceTexts::caption(),
                DeviceTexts::message("ReinsertSDCard",
                                     "Please remove the SD card and insert it again."));
        return {};
    }
    if (!back.mountPoint.empty() && services.cardFolderChanged)
        services.cardFolderChanged(back.mountPoint);
    return back.mountPoint;
}

}  // namespace

CardSizeClass sizeClassFor(uint64_t totalBytes) {
    return (totalBytes >> 20) >= kLargeCardMb ? CardSizeClass::Large : CardSizeClass::Small;
}

FatType fatTypeFor(CardSizeClass sizeClass, uint64_t totalBytes) {
    if (sizeClass == CardSizeClass::Large) return FatType::Fat32;
    return (totalBytes >> 20) >= kFat16LimitMb ? FatType::Fat32 : FatType::Fat16;
}

std::string initPhaseText(const DeviceTexts& texts, InitPhase phase) {
    switch (phase) {
        case InitPhase::Unmount:
            return texts.gui("InitPhaseUnmount", "Unmounting the card");
        case InitPhase::Surface:
            return texts.gui("InitPhaseSurface", "Reading every sector of the card");
        case InitPhase::FileSystem:
            return texts.gui("InitPhaseFileSystem", "Writing the FAT file system");
        case InitPhase::Mount:
            return texts.gui("InitPhaseMount", "Mounting the card");
        case InitPhase::Fill:
            return texts.gui("InitPhaseFill", "Writing the folders and settings");
    }
    return "";
}

void showPhase(CardInitServices& services, InitPhase phase, int percent) {
    services.progress.setStatusText(initPhaseText(services.texts, phase));
    services.progress.setProgressPos(percent);
}

PromptText initialiseQuestion(const DeviceTexts& texts, const RemovableCard& card) {
    return texts.message("InitSDCard", "Format and Init SD Card ?", "\n\n" + card.description());
}

InitOutcome initialiseCard(const RemovableCard& card, RemovableCards& cards,
                           const CardInitOptions& options, const CardInitContext& context,
                           CardInitServices& services) {
    const DeviceTexts& texts = services.texts;
    Prompts& prompts = services.prompts;
    const TextRef caption = DeviceTexts::caption();
    if (card.sizeBytes != 0 && (card.sizeBytes >> 20) < kMinimumCardMb) {
        prompts.tell(Tone::Warning, caption,
                     DeviceTexts::message("NotSuportSD", "SD Card of not supported size."));
        return InitOutcome::UnsupportedSize;
    }
    if (prompts.ask(Buttons::OkCancel, caption, initialiseQuestion(texts, card)) != Answer::Ok)
        return InitOutcome::Declined;
    std::string savedCopy = keepCardSettings(card, context);
    services.recordedData.closeLoaded();
    FormatStatus status = formatCard(card, cards, options, services);
    if (status != FormatStatus::Success) {
        removeFile(savedCopy);
        if (!card.mountPoint.empty()) bringCardBack(card, cards, services);
        return status == FormatStatus::Cancelled ? InitOutcome::FormatCancelled
                                                 : InitOutcome::FormatFailed;
    }
    if (!card.isImageFile) showPhase(services, InitPhase::Mount, 92);
    std::string mountPoint = bringCardBack(card, cards, services);
    showPhase(services, InitPhase::Fill, 95);
    bool filled = fillCard(*filesOf(mountPoint, card), options, context, savedCopy);
    removeFile(savedCopy);
    services.progress.setStatusText("");
    if (filled) services.progress.setProgressPos(100);
    prompts.tell(filled ? Tone::Information : Tone::Error, caption,
                 filled ? DeviceTexts::message("InitSDCardOK", "SD Card Init OK")
                        : DeviceTexts::message("InitSDCardFail", "SD Card Init Fail"));
    return filled ? InitOutcome::Done : InitOutcome::WriteFailed;
}

}  // namespace dl
