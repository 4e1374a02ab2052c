/*
 * Finds the viewer's installable package in a program folder, copies it into the card's software
 * folder, and runs the two dialog actions, which report through Prompts. runCopyPcSoftware checks
 * for a package first so that its absence gets its own warning, then calls copyInstallerToCard,
 * which searches the folder again. runDataInitialisation asks before deleting recordings and has
 * loaded data closed first, then removes set.ini without asking.
 */
#include "device/DeviceSettingActions.h"

#include <string.h>

#include <algorithm>
#include <filesystem>

#include "device/RecorderSettings.h"
#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"

namespace dl {

// findEntries collects every file matching the package pattern; an empty result means nothing to
// install.
std::optional<std::string> installablePackageIn(const std::string& programFolder) {
    std::vector<std::string> packages =
        findEntries(programFolder, kInstallablePackagePattern, EntryKind::File);
    if (packages.empty()) return std::nullopt;
    // The newest when several versions lie there; versions compare by number (0.10 > 0.9).
    return *std::max_element(packages.begin(), packages.end(),
                             [](const std::string& a, const std::string& b) {
                                 // max_element keeps the first of equal maxima, so two names that
                                 // compare equal yield the earlier one found.
                                 return ::strverscmp(a.c_str(), b.c_str()) < 0;
                             });
}

bool copyInstallerToCard(const std::string& programFolder, const std::string& cardFolder) {
    std::optional<std::string> package = installablePackageIn(programFolder);
    if (!package) return false;
    // A folder findEntry locates under the card is reused; otherwise the pcsw path is built under
    // the card folder and created next.
    std::string folder = findEntry(cardFolder, kPcSoftwareFolder, EntryKind::Folder)
                             .value_or(joinPath(cardFolder, kPcSoftwareFolder));
    // A folder that cannot be made stops the action before any copy is tried.
    if (!makeFolders(folder)) return false;
    // The destination keeps the package's own file name, and the result is the copy's result.
    return copyFileAtomically(*package, joinPath(folder, fileNameOf(*package)));
}

bool runCopyPcSoftware(const std::string& programFolder, const std::string& cardFolder,
                       Prompts& prompts, const DeviceTexts& texts) {
    const TextRef caption = DeviceTexts::caption();
    // The package is looked for here only to tell the user which folder lacked it; the folder path
    // is appended after the looked-up text.
    if (!installablePackageIn(programFolder)) {
        prompts.tell(Tone::Warning, caption,
                     texts.message("NoPcSoftware",
                                   "The program folder holds no installable package "
                                   "(drivlook_*.deb):",
                                   " " + programFolder));
        return false;
    }
    bool copied = copyInstallerToCard(programFolder, cardFolder);
    // Success and failure differ in both the tone and the message key.
    prompts.tell(copied ? Tone::Information : Tone::Error, caption,
                 copied ? DeviceTexts::message("CopyOK", "Copy OK")
                        : DeviceTexts::message("CopyFail", "Copy Fail"));
    return copied;
}

void runDataInitialisation(const std::string& cardFolder, const DataInitialisationChoice& choice,
                           Prompts& prompts, const DeviceTexts&,
                           RecordedDataService& recordedData) {
    const TextRef caption = DeviceTexts::caption();
    // The question is asked only when deletion was chosen; a No skips deletion, but the config
    // step below still runs.
    if (choice.deleteRecordedData &&
        prompts.ask(
            Buttons::YesNo, caption,
            DeviceTexts::message("DeleteRecData", "Do you want to delete all recorded data ?")) ==
            Answer::Yes) {
        // Closing comes first so the viewer lets go of what it loaded from the card before those
        // files are deleted.
        recordedData.closeLoaded();
        recordedData.deleteRecordedFiles(cardFolder);
        prompts.tell(Tone::Information, caption,
                     DeviceTexts::message("CompleteDeleteData", "Data deletion is completed."));
    }
    if (choice.initialiseConfigFile) {
        std::error_code error;
        // The error_code form does not throw; a missing file or a failed removal is ignored, and
        // the completion message is shown either way.
        std::filesystem::remove(cardSettingsPath(cardFolder, kSetIni), error);
        prompts.tell(
            Tone::Information, caption,
            DeviceTexts::message("CompleteDeleteConfig", "Config data deletion is completed."));
    }
}

}  // namespace dl
