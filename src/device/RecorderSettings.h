#pragma once
// The recorder's settings files in the card's config folder: set.ini (section SET),
// system.ini (section system) and time.ini (section SET). Reading never fails: a missing
// file or key takes its read default. Writing replaces each file atomically and keeps the
// lines it does not set; new files are 8-bit text with CR LF line ends, as the recorder's
// own files are.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/SystemTime.h"

namespace dl {

inline constexpr const char* kConfigFolder = "config";
inline constexpr const char* kSetIni = "set.ini";
inline constexpr const char* kSystemIni = "system.ini";
inline constexpr const char* kTimeIni = "time.ini";
inline constexpr const char* kSetSection = "SET";
inline constexpr const char* kSystemSection = "system";

// A card of at least this many MB is large enough for the recorder (and for the 3 and 4
// hour recording times).
inline constexpr uint64_t kMinimumCardMb = 1500;

struct ChannelSetting {
    int used = 0;                 // USECHANNELn
    int recordingMode = 1;        // RECINGMODEn: 1 normal, 2 event
    int preRecordSeconds = 15;    // PRERECTIMEn
    int postRecordSeconds = 5;    // POSTRECTIMEn
    int preFrameRate = 10;        // PRERECINTn
    int postFrameRate = 10;       // POSTRECINTn
    int preImageQuality = 32;     // PRESIZEn, kbytes per picture (read only)
    int postImageQuality = 32;    // POSTSIZEn (read only)
    int preImageResolution = 4;   // PREFIELDn (read only)
    int postImageResolution = 4;  // POSTFIELDn (read only)
    int videoQuality = 3;         // VIDEOQUALITYn: 2 fine, 3 super
};

struct RecorderSettings {
    std::array<ChannelSetting, 3> channels;
    int normalRecordMinutes = 60;  // RECMINUTE (read only)
    int writingMode = 2;           // RECMOD: 2 overwrite, 1 one time
    int triggerSet = 3;            // TRGSET: bit 0 G-sensor, bit 1 manual record switch
    int sensitivity = 5;           // ACCSEN: (level << 1) | simple-mode bit
    std::array<int, 3> triggerLevels{2, 2, 2};  // ACCSENX, ACCSENY, ACCSENZ: 0..4
    int carPulseType = -1;                      // CARPULSETYPE: -1..5
    int recordAudio = 1;                        // RECAUDIO
    int maxEventCount = 15;                     // MAXEVENTNUM
    bool manualTime = false;                    // time.ini present
    SYSTEMTIME manualLocalTime;                 // LOCALTIME of time.ini
    std::string videoStandard;                  // videostd of system.ini, "" when missing
    std::optional<int> timezoneMinutes;         // timezone of system.ini when present
    // Why set.ini exists but cannot be used ("cannot read config/set.ini: ..."); the values
    // above are then read defaults, not the card's, and set.ini must not be written.
    std::string setIniProblem;

    RecorderSettings();
};

// The path of a settings file in the card's config folder, found ignoring case; the
// lower-case name when it does not exist yet.
std::string cardSettingsPath(const std::string& cardFolder, const char* fileName);

// Why the card's set.ini exists but cannot be used: unreadable, empty, or without a [SET]
// section holding keys. Empty when it is usable or missing (a missing file takes the read
// defaults and is created on saving).
std::string setIniProblemOf(const std::string& cardFolder);

// Every set.ini key with its value in the record, in the order of the recorder's table.
std::vector<std::pair<std::string, int>> setIniValues(const RecorderSettings& settings);
// The keys the dialog shows but the settings writer does not store.
bool isReadOnlySetIniKey(const std::string& key);

// Reads the three files. cardTotalBytes decides the default recording time (unknown: 60).
RecorderSettings readRecorderSettings(const std::string& cardFolder,
                                      std::optional<uint64_t> cardTotalBytes);

struct SettingsWriteOptions {
    int vendorKind = 1;  // 1 writes no system.ini
    int timezoneMinutes = 0;
    std::string videoStandard = "ntsc";  // "ntsc" or "pal"
};

// Writes set.ini (the keys that are not read only), writes or deletes time.ini and, unless
// the vendor kind is 1, writes system.ini; creates the config folder when missing. False
// when any of it fails; nothing is written when set.ini cannot be used (setIniProblemOf).
bool writeRecorderSettings(const std::string& cardFolder, const RecorderSettings& settings,
                           const SettingsWriteOptions& options);

// The complete default set.ini of a freshly initialised card.
std::string defaultSetIniBytes();
// A fresh system.ini with the time zone offset and the video standard.
std::string systemIniBytes(int timezoneMinutes, const std::string& videoStandard);
// Writes the default set.ini into the card's config folder (created when missing).
bool writeDefaultSettingsFile(const std::string& cardFolder);

// The offset of local time from UTC now, in minutes, daylight saving included.
int currentTimezoneMinutes();

// "YYYY.MM.DD;hh:mm:ss" and back; parsing wants a real date and time.
std::string formatManualTime(const SYSTEMTIME& time);
std::optional<SYSTEMTIME> parseManualTime(const std::string& text);

// The recording mode codes.
inline constexpr int kNormalMode = 1;
inline constexpr int kEventMode = 2;

}  // namespace dl
