#pragma once
// The device-setting dialog's other buttons: "Copy PC S/W" (the viewer's installable
// package into the card's pcsw folder) and "Delete Record Data" (the data initialisation).

#include <optional>
#include <string>

#include "device/DeviceTexts.h"
#include "device/RecordedDataService.h"

namespace dl {

// What is copied to a card: the viewer's own Debian package from the program folder.
inline constexpr const char* kInstallablePackagePattern = "drivlook_*.deb";
inline constexpr const char* kPcSoftwareFolder = "pcsw";

// The viewer's installable package in the program folder (the last by name when there are
// several); none when the folder holds none.
std::optional<std::string> installablePackageIn(const std::string& programFolder);

// Copies the package into the card's pcsw folder (created when missing), replacing one of
// the same name; true on success.
bool copyInstallerToCard(const std::string& programFolder, const std::string& cardFolder);

// "Copy PC S/W": the copy, then "Copy OK" or "Copy Fail"; a program folder without a
// package is said as such.
bool runCopyPcSoftware(const std::string& programFolder, const std::string& cardFolder,
                       Prompts& prompts, const DeviceTexts& texts);

struct DataInitialisationChoice {
    bool deleteRecordedData = false;    // "Delete recorded data"
    bool initialiseConfigFile = false;  // "Initialize configuration file"
};

// "Initialize Data": deletes the recordings after a Yes, and/or the card's set.ini.
void runDataInitialisation(const std::string& cardFolder, const DataInitialisationChoice& choice,
                           Prompts& prompts, const DeviceTexts& texts,
                           RecordedDataService& recordedData);

}  // namespace dl
