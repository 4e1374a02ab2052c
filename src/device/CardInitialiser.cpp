#include "device/CardInitialiser.h"

#include <cerrno>
#include <cstring>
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

// The card's set.ini kept in the documents folder while the card is formatted.
struct KeptSettings {
    std::string path;     // the copy; empty when the card has no set.ini
    std::string bytes;    // what it holds
    std::string problem;  // why the settings could not be kept; empty when they were
};

// Reads the card's set.ini and keeps a copy of it in the documents folder. A card without
// one has nothing to keep; a card that cannot be read, or a copy that cannot be written, is
// a problem, named so the user can act on it.
KeptSettings keepCardSettings(const RemovableCard& card, const CardInitContext& context) {
    KeptSettings kept;
    std::string readProblem;
    std::optional<std::string> bytes =
        card.mountPoint.empty()
            ? FatVolumeFiles(card.device)
                  .readFile(std::string(kConfigFolder) + "/" + kSetIni, readProblem)
            : readFileBytes(cardSettingsPath(card.mountPoint, kSetIni), readProblem);
    if (!bytes) {
        if (!readProblem.empty()) kept.problem = "the card's set.ini: " + readProblem;
        return kept;
    }
    if (context.documentsFolder.empty() || !isFolder(context.documentsFolder)) {
        kept.problem = "there is no Documents folder to keep set.ini in";
        return kept;
    }
    std::string saved = joinPath(context.documentsFolder, kSavedSettingsName);
    if (!writeFileAtomically(saved, *bytes)) {
        kept.problem = saved + ": " + std::strerror(errno);
        return kept;
    }
    kept.path = saved;
    kept.bytes = std::move(*bytes);
    return kept;
}

// The kept set.ini could not be put back: where the user finds it.
void tellSettingsKept(CardInitServices& services, const std::string& path) {
    services.prompts.tell(
        Tone::Warning, DeviceTexts::caption(),
        services.texts.message("ConfigKeptAt", "The card's settings are kept in", " " + path));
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

bool writeSettingsFile(const VolumeFiles& files, const KeptSettings& kept, bool keepSettings) {
    std::string path = std::string(kConfigFolder) + "/" + kSetIni;
    if (keepSettings && !kept.path.empty()) {
        // Put back and read back; the kept copy goes only once the card holds it.
        if (files.writeFile(path, kept.bytes) && files.readFile(path) == kept.bytes) return true;
        DL_TRACE("Backup config fail");
        return false;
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

// Writes the card's folders and files; false when the folders or the settings are not all
// there (settingsBack tells whether the kept set.ini is on the card again).
bool fillCard(const VolumeFiles& files, const CardInitOptions& options,
              const CardInitContext& context, const KeptSettings& kept, bool& settingsBack) {
    bool ok = writeFolderTree(files);
    settingsBack = writeSettingsFile(files, kept, options.keepSettings);
    ok = settingsBack && ok;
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
    KeptSettings kept;
    if (options.keepSettings) {
        // Settings first: a card whose settings cannot be kept is not touched.
        kept = keepCardSettings(card, context);
        if (!kept.problem.empty()) {
            prompts.tell(Tone::Error, caption,
                         texts.message("KeepConfigFail",
                                       "The card's settings could not be saved; the card "
                                       "was not formatted",
                                       "\n" + kept.problem));
            return InitOutcome::SettingsNotSaved;
        }
    }
    services.recordedData.closeLoaded();
    FormatStatus status = formatCard(card, cards, options, services);
    if (status != FormatStatus::Success) {
        std::string mountPoint =
            card.mountPoint.empty() ? std::string() : bringCardBack(card, cards, services);
        // The copy goes when the card still holds the same settings; else the user is told
        // where they are.
        if (!kept.path.empty()) {
            std::unique_ptr<VolumeFiles> files = filesOf(mountPoint, card);
            if (files->readFile(std::string(kConfigFolder) + "/" + kSetIni) == kept.bytes)
                removeFile(kept.path);
            else
                tellSettingsKept(services, kept.path);
        }
        return status == FormatStatus::Cancelled ? InitOutcome::FormatCancelled
                                                 : InitOutcome::FormatFailed;
    }
    if (!card.isImageFile) showPhase(services, InitPhase::Mount, 92);
    std::string mountPoint = bringCardBack(card, cards, services);
    showPhase(services, InitPhase::Fill, 95);
    bool settingsBack = false;
    bool filled = fillCard(*filesOf(mountPoint, card), options, context, kept, settingsBack);
    if (settingsBack)
        removeFile(kept.path);
    else if (!kept.path.empty())
        tellSettingsKept(services, kept.path);
    services.progress.setStatusText("");
    if (filled) services.progress.setProgressPos(100);
    prompts.tell(filled ? Tone::Information : Tone::Error, caption,
                 filled ? DeviceTexts::message("InitSDCardOK", "SD Card Init OK")
                        : DeviceTexts::message("InitSDCardFail", "SD Card Init Fail"));
    return filled ? InitOutcome::Done : InitOutcome::WriteFailed;
}

}  // namespace dl
