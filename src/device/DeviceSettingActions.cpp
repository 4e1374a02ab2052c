#include "device/DeviceSettingActions.h"

#include <filesystem>

#include "device/RecorderSettings.h"
#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"

namespace dl {

bool copyInstallerToCard(const std::string& programFolder, const std::string& cardFolder) {
    std::optional<std::string> installer =
        findEntry(programFolder, kInstallerFileName, EntryKind::File);
    if (!installer) return false;
    std::string folder = findEntry(cardFolder, kPcSoftwareFolder, EntryKind::Folder)
                             .value_or(joinPath(cardFolder, kPcSoftwareFolder));
    if (!makeFolders(folder)) return false;
    std::string target = findEntry(folder, kInstallerFileName, EntryKind::File)
                             .value_or(joinPath(folder, kInstallerFileName));
    return copyFileAtomically(*installer, target);
}

bool runCopyPcSoftware(const std::string& programFolder, const std::string& cardFolder,
                       UserQuestions& questions, const DeviceTexts& texts) {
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
