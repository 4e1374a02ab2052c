/*
 * Opens each device dialog modally, first gathering what it needs from the application context.
 * The setting dialog gets the card's size and stored settings. The format, check and test dialogs
 * each get a fresh list of the system's removable cards and the volume holding the card folder, so
 * that card is preselected. Each dialog lives on the stack and is destroyed when exec returns, so
 * the card list it borrows outlives it. The setting dialog can open the initialise dialog through
 * a callback bound to the same window and hooks.
 */
#include "control/device/DeviceDialogs.h"

#include "control/device/CDlgBackup.h"
#include "control/device/CDlgCheckDisk.h"
#include "control/device/CDlgFormatSD.h"
#include "control/device/CDlgSetting.h"
#include "control/device/CDlgTestCard.h"
#include "device/RecorderSettings.h"
#include "platform/UserFolders.h"
#include "platform/udisks/SystemCards.h"

namespace dl {
namespace {

// A volume reporting zero bytes counts as unknown, so callers get nullopt both when the folder is
// on no volume and when its size is not known.
std::optional<uint64_t> cardSize(const BlockDevices& devices, const std::string& folder) {
    std::optional<MountedVolume> volume = devices.volumeOf(folder);
    if (!volume || volume->totalBytes == 0) return std::nullopt;
    return volume->totalBytes;
}

// The device or mount point of the volume holding folder, for preselecting its card.
std::string volumeOfFolder(const std::string& folder) {
    // An empty folder gives an empty choice, so no card is preselected; a folder on no known
    // volume is passed on unchanged.
    if (folder.empty()) return {};
    std::optional<MountedVolume> volume = SystemBlockDevices().volumeOf(folder);
    if (!volume) return folder;
    // The mount point is preferred; the device path is used only when the volume has no mount
    // point.
    return volume->mountPoint.empty() ? volume->devicePath : volume->mountPoint;
}

std::string videoStandardName(AppContext& app) {
    // Any standard other than NTSC is named pal.
    return app.settings.videoStandard() == VideoStandard::Ntsc ? "ntsc" : "pal";
}

}  // namespace

bool runDeviceSettingDialog(QWidget* parent, AppContext& app, const std::string& cardFolder,
                            DeviceDialogHooks hooks) {
    SystemBlockDevices devices;
    // The size is looked up once and shared by the setting context and by readRecorderSettings.
    std::optional<uint64_t> size = cardSize(devices, cardFolder);
    DeviceSettingContext context{app.settings.vendorKind, size, app.settings.videoStandard()};
    RecorderSettings read = readRecorderSettings(cardFolder, size);
    DeviceTexts texts(app.texts);
    DeviceSettingServices services{hooks.prompts,
                                   texts,
                                   devices,
                                   hooks.recordedData,
                                   {app.settings.vendorKind, currentTimezoneMinutes(), ""},
                                   app.programFolder,
                                   {}};
    // The callback holds copies of the hooks and the folder and a reference to app, and opens the
    // initialise dialog over the same parent with the card folder as the preferred card.
    services.initialiseCard = [parent, &app, hooks, cardFolder] {
        runSdInitializeDialog(parent, app, hooks, cardFolder);
    };
    CDlgSetting dialog(cardFolder, read, context, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool runSdInitializeDialog(QWidget* parent, AppContext& app, DeviceDialogHooks hooks,
                           const std::string& preferredCard) {
    DeviceTexts texts(app.texts);
    CardInitContext context;
    context.vendorKind = app.settings.vendorKind;
    context.programFolder = app.programFolder;
    context.documentsFolder = documentsFolder();
    context.timezoneMinutes = currentTimezoneMinutes();
    context.videoStandard = videoStandardName(app);
    // The card list is owned here and the dialog only borrows it, so it is declared before the
    // dialog and outlives it.
    std::unique_ptr<RemovableCards> cards = makeSystemCards();
    FormatDialogServices services{hooks.prompts, texts, hooks.recordedData,
                                  hooks.cardFolderChanged};
    CDlgFormatSD dialog(*cards, volumeOfFolder(preferredCard), context, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

void runCheckDiskDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                        const std::string& cardFolder) {
    std::unique_ptr<RemovableCards> cards = makeSystemCards();
    CDlgCheckDisk dialog(app.texts, *cards, prompts, volumeOfFolder(cardFolder), parent);
    dialog.setObjectName("checkDiskDialog");
    dialog.exec();
}

void runTestCardDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                       const std::string& cardFolder) {
    std::unique_ptr<RemovableCards> cards = makeSystemCards();
    CDlgTestCard dialog(app.texts, *cards, prompts, volumeOfFolder(cardFolder), parent);
    dialog.setObjectName("testCardDialog");
    dialog.exec();
}

bool runBackupDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                     const std::string& cardFolder, const BackupSelection& selection) {
    CDlgBackup dialog(app, cardFolder, selection, prompts, parent);
    dialog.exec();
    // The result comes from the backup's outcome rather than from exec, so closing after a
    // completed backup still returns true.
    return dialog.outcome() == BackupOutcome::Done;
}

}  // namespace dl
