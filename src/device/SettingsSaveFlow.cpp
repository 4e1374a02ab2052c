/*
 * Runs the device-setting save as a fixed chain of checks and questions, each ending the flow with
 * its own SaveOutcome before the settings files are touched. It checks for a card, then for an
 * unusable set.ini, then a write test, then the card size, and then asks the user to confirm. Only
 * after that, and only when the model reports a set-up change, is recorded data backed up and
 * deleted, and finally writeRecorderSettings writes the files. Every failure first tells the user
 * through services.prompts.
 */
#include "device/SettingsSaveFlow.h"

#include "platform/FileSearch.h"

namespace dl {
namespace {

// Asks what to do with the recorded data a set-up change removes; true to go on (the
// backup, when chosen, has run and the recordings are deleted).
SaveOutcome handleSetupChange(const std::string& cardFolder, SettingsSaveServices& services) {
    const TextRef caption = DeviceTexts::caption();
    Answer answer = services.prompts.ask(
        Buttons::YesNoCancel, caption,
        DeviceTexts::message(
            "RemoveData", "The set is changed and removes a data, Do you want to backup data ?"));
    // Cancel at the first question stops everything. No leads to a second Yes/No before deleting
    // without a backup, and only Yes there goes on.
    if (answer == Answer::Cancel) return SaveOutcome::Cancelled;
    if (answer == Answer::No &&
        services.prompts.ask(
            Buttons::YesNo, caption,
            DeviceTexts::message("DeleteDataContinue",
                                 "Record data will be deleted. continue anyway ?")) != Answer::Yes)
        return SaveOutcome::Cancelled;
    // Recordings are deleted only once their backup has been made.
    if (answer == Answer::Yes && !services.recordedData.backupRecordings(cardFolder))
        return SaveOutcome::BackupFailed;
    // The loaded recording is closed before its files are deleted from the card.
    services.recordedData.closeLoaded();
    services.recordedData.deleteRecordedFiles(cardFolder);
    return SaveOutcome::Saved;
}

}  // namespace

bool cardWriteTest(const std::string& folder) {
    // Goes through folderWritable with a throwaway file name, so the check really creates a file
    // in the folder.
    return folderWritable(folder, "test.txt");
}

bool isUnsupportedRemovableCard(const BlockDevices& devices, const std::string& folder) {
    // An unknown volume, or one that reports 0 total bytes, counts as supported. The size is
    // shifted into MiB: for example, a 1 GiB card gives 1024 < 1500 and is refused.
    std::optional<MountedVolume> volume = devices.volumeOf(folder);
    return volume && volume->removable && volume->totalBytes != 0 &&
           (volume->totalBytes >> 20) < kMinimumCardMb;
}

SaveOutcome saveDeviceSettings(const std::string& cardFolder, const DeviceSettingModel& model,
                               SettingsWriteOptions options, SettingsSaveServices& services) {
    Prompts& prompts = services.prompts;
    const TextRef caption = DeviceTexts::caption();
    if (cardFolder.empty()) {
        prompts.tell(Tone::Warning, caption,
                     DeviceTexts::message("NoSDCard", "No selected SD Card"));
        return SaveOutcome::NoCard;
    }
    // Saving rebuilds set.ini from what the dialog shows: never over a file it could not
    // read, whose other keys would be lost.
    if (std::string problem = setIniProblemOf(cardFolder); !problem.empty()) {
        prompts.tell(Tone::Error, caption, PromptText::formatted("SetIniUnreadable", problem));
        return SaveOutcome::SetIniUnusable;
    }
    if (!services.writeTest(cardFolder)) {
        prompts.tell(Tone::Error, caption,
                     DeviceTexts::message("SaveSetFail", "Save setting Error"));
        return SaveOutcome::WriteTestFailed;
    }
    if (isUnsupportedRemovableCard(services.devices, cardFolder)) {
        prompts.tell(Tone::Warning, caption,
                     DeviceTexts::message("NotSuportSD", "SD Card of not supported size."));
        return SaveOutcome::UnsupportedSize;
    }
    // Nothing has been written or deleted yet, so Cancel here leaves the card untouched.
    if (prompts.ask(Buttons::OkCancel, caption,
                    DeviceTexts::message("SaveCurSetting", "Save current setting ?")) != Answer::Ok)
        return SaveOutcome::Declined;
    if (model.setupChanged()) {
        SaveOutcome outcome = handleSetupChange(cardFolder, services);
        if (outcome != SaveOutcome::Saved) return outcome;
    }
    // options is taken by value, so setting the model's video standard here does not change the
    // caller's copy.
    options.videoStandard = model.videoStandardToSave();
    if (!writeRecorderSettings(cardFolder, model.settingsToSave(), options)) {
        prompts.tell(Tone::Error, caption,
                     DeviceTexts::message("SaveSetFail", "Save setting Error"));
        return SaveOutcome::WriteFailed;
    }
    return SaveOutcome::Saved;
}

}  // namespace dl
