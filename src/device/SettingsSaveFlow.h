#pragma once
// The device-setting dialog's OK: the write test, the card checks, the questions, the
// backup or deletion of recorded data when the channel set-up changes, and the writing of
// the settings files.

#include <functional>
#include <string>

#include "device/DeviceSettingModel.h"
#include "device/DeviceTexts.h"
#include "device/RecordedDataService.h"
#include "platform/BlockDevices.h"

namespace dl {

enum class SaveOutcome {
    Saved,
    NoCard,           // no card folder chosen
    SetIniUnusable,   // the card's set.ini exists but cannot be read: it is left as it is
    WriteTestFailed,  // the card cannot be written
    UnsupportedSize,  // a removable card under 1500 MB
    Declined,         // "Save current setting ?" answered Cancel
    Cancelled,        // the backup question cancelled, or deletion not confirmed
    BackupFailed,     // the backup did not run to its end: nothing deleted, nothing written
    WriteFailed,
};

// Creates "test.txt" in folder, closes and deletes it; false when it cannot be created.
bool cardWriteTest(const std::string& folder);

struct SettingsSaveServices {
    Prompts& prompts;
    const DeviceTexts& texts;
    const BlockDevices& devices;
    RecordedDataService& recordedData;
    std::function<bool(const std::string& folder)> writeTest = cardWriteTest;
};

// Runs the save flow for the card folder with the dialog's state; options carry the
// vendor kind and time zone (the video standard is taken from the model).
SaveOutcome saveDeviceSettings(const std::string& cardFolder, const DeviceSettingModel& model,
                               SettingsWriteOptions options, SettingsSaveServices& services);

// True when folder lies on a removable card smaller than the recorder accepts.
bool isUnsupportedRemovableCard(const BlockDevices& devices, const std::string& folder);

}  // namespace dl
