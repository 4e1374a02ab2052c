#pragma once
// Entry points of the device dialogs for the main window: each shows its dialog modally
// over parent and returns when it is closed.

#include <functional>
#include <string>

#include "app/AppContext.h"
#include "app/Prompts.h"
#include "device/CardBackup.h"
#include "device/RecordedDataService.h"

class QWidget;

namespace dl {

struct DeviceDialogHooks {
    Prompts& prompts;                   // the window's messages and questions
    RecordedDataService& recordedData;  // close what is loaded, back up, delete recordings
    // Told the card folder after a card was initialised and mounted again.
    std::function<void(const std::string& cardFolder)> cardFolderChanged;
};

// "Device Setting": the recorder settings of the card in cardFolder. True when saved.
bool runDeviceSettingDialog(QWidget* parent, AppContext& app, const std::string& cardFolder,
                            DeviceDialogHooks hooks);

// "SD Initialize": the format dialog over the removable cards found; preferredCard (a
// device or a folder on a card), when given, is selected. True when a card was initialised.
bool runSdInitializeDialog(QWidget* parent, AppContext& app, DeviceDialogHooks hooks,
                           const std::string& preferredCard = "");

// "Check Disk" over the removable cards found, the one holding cardFolder selected.
void runCheckDiskDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                        const std::string& cardFolder);

// "Test Card" over the cards found, the one holding cardFolder selected.
void runTestCardDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                       const std::string& cardFolder);

// "Backup": the file list's selection (paths by kind) of the card in cardFolder. True when
// a backup ran to its end.
bool runBackupDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                     const std::string& cardFolder, const BackupSelection& selection);

}  // namespace dl
