#pragma once
// Card initialisation: checks that the card chosen among the removable cards (or an image
// file) has a supported size, asks naming it, keeps a copy of its set.ini, formats it the
// way the recorder expects (FAT or FAT32, 32 KB clusters, label "VAVEZARO3"), brings it
// back and writes the folder tree, the settings, the installer and system.ini.

#include <functional>
#include <string>

#include "device/DeviceTexts.h"
#include "device/RecordedDataService.h"
#include "platform/FatTools.h"
#include "platform/RemovableCards.h"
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
    Prompts& prompts;
    const DeviceTexts& texts;
    RecordedDataService& recordedData;
    WorkerHost& progress;  // range 0..100; its cancel flag cancels the full format
    // Told the new card folder once the card is mounted again.
    std::function<void(const std::string& cardFolder)> cardFolderChanged;
};

enum class InitOutcome {
    Done,
    UnsupportedSize,
    Declined,
    SettingsNotSaved,  // "Backup configuration file": set.ini could not be kept; card untouched
    FormatFailed,
    FormatCancelled,
    WriteFailed,  // formatted, but the folder tree or the settings could not be written
};

// The steps of an initialisation, shown as the progress's status text.
enum class InitPhase { Unmount, Surface, FileSystem, Mount, Fill };

std::string initPhaseText(const DeviceTexts& texts, InitPhase phase);
// Shows phase as the status text and moves the progress to percent.
void showPhase(CardInitServices& services, InitPhase phase, int percent);

// "Format and Init SD Card ?" naming the card.
PromptText initialiseQuestion(const DeviceTexts& texts, const RemovableCard& card);

// Runs the whole initialisation on card through the service that found it (an image file
// is formatted and filled in place, never mounted).
InitOutcome initialiseCard(const RemovableCard& card, RemovableCards& cards,
                           const CardInitOptions& options, const CardInitContext& context,
                           CardInitServices& services);

}  // namespace dl
