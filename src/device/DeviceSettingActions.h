#pragma once
// The device-setting dialog's other buttons: "Copy PC S/W" (the viewer's installer into
// the card's pcsw folder) and "Delete Record Data" (the data initialisation).

#include <string>

#include "device/DeviceTexts.h"
#include "device/RecordedDataService.h"

namespace dl {

// The installer file that is copied to a card, looked up in the program folder.
inline constexpr const char* kInstallerFileName = "setup.exe";
inline constexpr const char* kPcSoftwareFolder = "pcsw";

// Copies the installer into the card's pcsw folder (created when missing), replacing the
// one there; true on success.
bool copyInstallerToCard(const std::string& programFolder, const std::string& cardFolder);

// "Copy PC S/W": the copy, then "Copy OK" or "Copy Fail".
bool runCopyPcSoftware(const std::string& programFolder, const std::string& cardFolder,
                       UserQuestions& questions, const DeviceTexts& texts);

struct DataInitialisationChoice {
    bool deleteRecordedData = false;    // "Delete recorded data"
    bool initialiseConfigFile = false;  // "Initialize configuration file"
};

// "Initialize Data": deletes the recordings after a Yes, and/or the card's set.ini.
void runDataInitialisation(const std::string& cardFolder, const DataInitialisationChoice& choice,
                           UserQuestions& questions, const DeviceTexts& texts,
                           RecordedDataService& recordedData);

}  // namespace dl
