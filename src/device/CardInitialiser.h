#pragma once
// Card initialisation: checks that the target is a removable card (or an image file) of a
// supported size, asks, keeps a copy of the card's set.ini, formats it the way the
// recorder expects (FAT or FAT32, 32 KB clusters, label "VAVEZARO3"), writes the folder
// tree, the settings, the installer and system.ini, and brings the card back.

#include <functional>
#include <string>

#include "device/DeviceTexts.h"
#include "device/RecordedDataService.h"
#include "platform/BlockDevices.h"
#include "platform/FatTools.h"
#include "platform/WorkerHost.h"

namespace dl {

inline constexpr const char* kCardVolumeLabel = "VAVEZARO3";
inline constexpr int kCardClusterBytes = 32768;
inline constexpr int kQuickFormatTimeoutMs = 60000;
// Cards of this many MB or more are formatted as FAT32.
inline constexpr uint64_t kLargeCardMb = 3001;
// FAT16 holds at most 65524 clusters: with 32 KB clusters, volumes under 2048 MB.
inline constexpr uint64_t kFat16LimitMb = 2048;
// The name of the card's set.ini while it is kept in the documents folder.
inline constexpr const char* kSavedSettingsName = "drivlook-card-set.ini";

enum class CardSizeClass { Small, Large };

// The size class of a card of totalBytes.
CardSizeClass sizeClassFor(uint64_t totalBytes);
// FAT32 for the large class; FAT16 for the small class unless the card is too large for
// FAT16 with 32 KB clusters (totalBytes 0: unknown size, FAT16).
FatType fatTypeFor(CardSizeClass sizeClass, uint64_t totalBytes);

struct CardInitOptions {
    bool quickFormat = false;   // "Quick Format"
    bool keepSettings = false;  // "Backup configuration file"
};

struct CardInitContext {
    int vendorKind = 1;
    std::string programFolder;    // holds the installer
    std::string documentsFolder;  // where set.ini is kept during the format
    int timezoneMinutes = 0;
    std::string videoStandard = "ntsc";
};

struct CardInitServices {
    UserQuestions& questions;
    const DeviceTexts& texts;
    const BlockDevices& devices;
    RecordedDataService& recordedData;
    WorkerHost& progress;  // range 0..100; its cancel flag cancels the full format
    // Told the new card folder once the card is mounted again.
    std::function<void(const std::string& cardFolder)> cardFolderChanged;
};

enum class InitOutcome {
    Done,
    NotSdDrive,
    UnsupportedSize,
    Declined,
    FormatFailed,
    FormatCancelled,
    WriteFailed,  // formatted, but the folder tree or the settings could not be written
};

// Runs the whole initialisation on target: a card's mount point, its block device, or an
// image file (formatted and filled in place, never mounted).
InitOutcome initialiseCard(const std::string& target, const CardInitOptions& options,
                           const CardInitContext& context, CardInitServices& services);

}  // namespace dl
