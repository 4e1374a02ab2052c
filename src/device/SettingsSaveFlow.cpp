#include "device/SettingsSaveFlow.h"

#include "platform/FileSearch.h"

namespace dl {
namespace {

// Asks what to do with the recorded data a set-up change removes; true to go on (the
// backup, when chosen, has run and the recordings are deleted).
SaveOutcome handleSetupChange(const std::string& cardFolder, SettingsSaveServices& services) {
    const DeviceTexts& texts = services.texts;
    Answer answer = services.questions.askYesNoCancel(texts.message(
        "RemoveData", "The set is changed and removes a data, Do you want to backup data ?"));
    if (answer == Answer::Cancel) return SaveOutcome::Cancelled;
    if (answer == Answer::No &&
        !services.questions.askYesNo(
            texts.message("DeleteDataContinue", "Record data will be deleted. continue anyway ?")))
        return SaveOutcome::Cancelled;
    // Recordings are deleted only once their backup has been made.
    if (answer == Answer::Yes && !services.recordedData.backupRecordings(cardFolder))
        return SaveOutcome::BackupFailed;
    services.recordedData.closeLoaded();
    services.recordedData.deleteRecordedFiles(cardFolder);
    return SaveOutcome::Saved;
}

}  // namespace

bool cardWriteTest(const std::string& folder) {
    return folderWritable(folder, "test.txt");
}

bool isUnsupportedRemovableCard(const BlockDevices& devices, const std::string& folder) {
    std::optional<MountedVolume> volume = devices.volumeOf(folder);
    return volume && volume->removable && volume->totalBytes != 0 &&
           (volume->totalBytes >> 20) < kMinimumCardMb;
}

SaveOutcome saveDeviceSettings(const std::string& cardFolder, const DeviceSettingModel& model,
                               SettingsWriteOptions options, SettingsSaveServices& services) {
    const DeviceTexts& texts = services.texts;
    UserQuestions& questions = services.questions;
    if (cardFolder.empty()) {
        questions.tell(texts.message("NoSDCard", "No selected SD Card"));
        return SaveOutcome::NoCard;
    }
    // Saving rebuilds set.ini from what the dialog shows: never over a file it could not
    // read, whose other keys would be lost.
    if (std::string problem = setIniProblemOf(cardFolder); !problem.empty()) {
        questions.tell({texts.gui("Setting", "Setting"), "SetIniUnreadable", problem});
        return SaveOutcome::SetIniUnusable;
    }
    if (!services.writeTest(cardFolder)) {
        questions.tell(texts.message("SaveSetFail", "Save setting Error"));
        return SaveOutcome::WriteTestFailed;
    }
    if (isUnsupportedRemovableCard(services.devices, cardFolder)) {
        questions.tell(texts.message("NotSuportSD", "SD Card of not supported size."));
        return SaveOutcome::UnsupportedSize;
    }
    if (!questions.confirm(texts.message("SaveCurSetting", "Save current setting ?")))
        return SaveOutcome::Declined;
    if (model.setupChanged()) {
        SaveOutcome outcome = handleSetupChange(cardFolder, services);
        if (outcome != SaveOutcome::Saved) return outcome;
    }
    options.videoStandard = model.videoStandardToSave();
    if (!writeRecorderSettings(cardFolder, model.settingsToSave(), options)) {
        questions.tell(texts.message("SaveSetFail", "Save setting Error"));
        return SaveOutcome::WriteFailed;
    }
    return SaveOutcome::Saved;
}

}  // namespace dl
