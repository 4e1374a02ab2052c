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

std::optional<std::string> installablePackageIn(const std::string& programFolder) {
    std::vector<std::string> packages =
        findEntries(programFolder, kInstallablePackagePattern, EntryKind::File);
    if (packages.empty()) return std::nullopt;
    // The newest when several versions lie there; versions compare by number (0.10 > 0.9).
    return *std::max_element(packages.begin(), packages.end(),
                             [](const std::string& a, const std::string& b) {
                                 return ::strverscmp(a.c_str(), b.c_str()) < 0;
                             });
}

bool copyInstallerToCard(const std::string& programFolder, const std::string& cardFolder) {
    std::optional<std::string> package = installablePackageIn(programFolder);
    if (!package) return false;
    std::string folder = findEntry(cardFolder, kPcSoftwareFolder, EntryKind::Folder)
                             .value_or(joinPath(cardFolder, kPcSoftwareFolder));
    if (!makeFolders(folder)) return false;
    return copyFileAtomically(*package, joinPath(folder, fileNameOf(*package)));
}

bool runCopyPcSoftware(const std::string& programFolder, const std::string& cardFolder,
                       UserQuestions& questions, const DeviceTexts& texts) {
    if (!installablePackageIn(programFolder)) {
        Question none = texts.message(
            "NoPcSoftware", "The program folder holds no installable package (drivlook_*.deb):");
        none.text += " " + programFolder;
        questions.tell(none);
        return false;
    }
    bool copied = copyInstallerToCard(programFolder, cardFolder);
    questions.tell(copied ? texts.message("CopyOK", "Copy OK")
                          : texts.message("CopyFail", "Copy Fail"));
    return copied;
}

void runDataInitialisation(const std::string& cardFolder, const DataInitialisationChoice& choice,
                           UserQuestions& questions, const DeviceTexts& texts,
                           RecordedDataService& recordedData) {
    if (choice.deleteRecordedData &&
        questions.askYesNo(
            texts.message("DeleteRecData", "Do you want to delete all recorded data ?"))) {
        recordedData.closeLoaded();
        recordedData.deleteRecordedFiles(cardFolder);
        questions.tell(texts.message("CompleteDeleteData", "Data deletion is completed."));
    }
    if (choice.initialiseConfigFile) {
        std::error_code error;
        std::filesystem::remove(cardSettingsPath(cardFolder, kSetIni), error);
        questions.tell(texts.message("CompleteDeleteConfig", "Config data deletion is completed."));
    }
}

}  // namespace dl
