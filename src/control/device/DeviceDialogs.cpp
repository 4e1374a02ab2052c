#include "control/device/DeviceDialogs.h"

#include <QFileDialog>

#include "control/device/CDlgBackup.h"
#include "control/device/CDlgFormatSD.h"
#include "control/device/CDlgSetting.h"
#include "control/device/MessageBoxQuestions.h"
#include "device/RecorderSettings.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

std::optional<uint64_t> cardSize(const BlockDevices& devices, const std::string& folder) {
    std::optional<MountedVolume> volume = devices.volumeOf(folder);
    if (!volume || volume->totalBytes == 0) return std::nullopt;
    return volume->totalBytes;
}

std::string videoStandardName(AppContext& app) {
    return app.settings.videoStandard() == VideoStandard::Ntsc ? "ntsc" : "pal";
}

}  // namespace

bool runDeviceSettingDialog(QWidget* parent, AppContext& app, const std::string& cardFolder,
                            DeviceDialogHooks hooks) {
    SystemBlockDevices devices;
    std::optional<uint64_t> size = cardSize(devices, cardFolder);
    DeviceSettingContext context{app.settings.vendorKind, size, app.settings.videoStandard()};
    RecorderSettings read = readRecorderSettings(cardFolder, size);
    MessageBoxQuestions questions(parent);
    DeviceTexts texts(app.texts);
    DeviceSettingServices services{questions,
                                   texts,
                                   devices,
                                   hooks.recordedData,
                                   {app.settings.vendorKind, currentTimezoneMinutes(), ""},
                                   app.programFolder,
                                   {}};
    services.initialiseCard = [parent, &app, hooks] { runSdInitializeDialog(parent, app, hooks); };
    CDlgSetting dialog(cardFolder, read, context, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool runSdInitializeDialog(QWidget* parent, AppContext& app, DeviceDialogHooks hooks,
                           const std::string& target) {
    DeviceTexts texts(app.texts);
    std::string card = target;
    if (card.empty()) {
        card = QFileDialog::getExistingDirectory(
                   parent,
                   QString::fromStdString(texts.gui("SelectSDInitFolder", "Select SD Card Drive")))
                   .toStdString();
        if (card.empty()) return false;
    }
    CardInitContext context;
    context.vendorKind = app.settings.vendorKind;
    context.programFolder = app.programFolder;
    context.documentsFolder = documentsFolder();
    context.timezoneMinutes = currentTimezoneMinutes();
    context.videoStandard = videoStandardName(app);
    SystemBlockDevices devices;
    MessageBoxQuestions questions(parent);
    FormatDialogServices services{questions, texts, devices, hooks.recordedData,
                                  hooks.cardFolderChanged};
    CDlgFormatSD dialog(card, context, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool runBackupDialog(QWidget* parent, AppContext& app, const std::string& cardFolder,
                     const BackupSelection& selection) {
    MessageBoxQuestions questions(parent);
    CDlgBackup dialog(app, cardFolder, selection, questions, parent);
    dialog.exec();
    return dialog.outcome() == BackupOutcome::Done;
}

}  // namespace dl
