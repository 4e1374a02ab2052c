/*
 * Reads and writes the recorder's settings kept as profile files in the card's config folder:
 * set.ini, the time file and the system file. readRecorderSettings fills one RecorderSettings from
 * all three, with defaults for missing keys and range checks on a few. writeRecorderSettings
 * refuses when set.ini is unreadable, updates only the writable set.ini keys in place, writes or
 * removes the time file according to manualTime, and, except for vendor kind 1, updates timezone
 * and video standard. Helpers also build default set.ini and system.ini text and format and parse
 * the manual time as "YYYY.MM.DD;hh:mm:ss".
 */
#include "device/RecorderSettings.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

// Upper length passed to readString for the LOCALTIME value.
constexpr size_t kLocalTimeMaxChars = 260;

// The channel index is zero-based: ("PRERECINT", 0) gives "PRERECINT1".
std::string channelKey(const char* stem, size_t channel) {
    return stem + std::to_string(channel + 1);
}

// Out-of-range values take the fallback, not the nearest bound: VIDEOQUALITY 5 and 1 both become
// 3.
int clampedOr(int value, int low, int high, int fallback) {
    return value < low || value > high ? fallback : value;
}

void readChannel(const ProfileFile& set, size_t n, ChannelSetting& channel) {
    auto get = [&set, n](const char* stem, int fallback) {
        return set.getInt(kSetSection, channelKey(stem, n), fallback);
    };
    // Only CH1 defaults to in use.
    channel.used = get("USECHANNEL", n == 0 ? 1 : 0);
    channel.recordingMode = get("RECINGMODE", kNormalMode);
    channel.preRecordSeconds = get("PRERECTIME", 15);
    channel.postRecordSeconds = get("POSTRECTIME", 5);
    channel.preFrameRate = get("PRERECINT", 10);
    channel.postFrameRate = get("POSTRECINT", 10);
    channel.videoQuality = clampedOr(get("VIDEOQUALITY", 3), 2, 3, 3);
    channel.preImageQuality = get("PRESIZE", 32);
    channel.postImageQuality = get("POSTSIZE", 32);
    channel.preImageResolution = get("PREFIELD", 4);
    channel.postImageResolution = get("POSTFIELD", 4);
}

// "config/set.ini" as the card names it.
std::string relativeName(const std::string& path) {
    return fileNameOf(parentFolderOf(path)) + "/" + fileNameOf(path);
}

// An empty reason means set.ini is usable and yields an empty problem.
std::string problemOf(const ProfileFile& set, const std::string& path) {
    std::string reason = set.unusableReason(kSetSection);
    return reason.empty() ? "" : "cannot read " + relativeName(path) + ": " + reason;
}

void readSetIni(const std::string& path, std::optional<uint64_t> cardTotalBytes,
                RecorderSettings& settings) {
    ProfileFile set = ProfileFile::load(path);
    // The problem is recorded but reading goes on, so every key still gets a value.
    settings.setIniProblem = problemOf(set, path);
    for (size_t n = 0; n < 3; ++n)
        readChannel(set, n, settings.channels[n]);
    // Same threshold as the dialog's hour list: RECMINUTE defaults to 120 on large cards, else 60.
    bool largeCard = cardTotalBytes && (*cardTotalBytes >> 20) >= kMinimumCardMb;
    settings.normalRecordMinutes = set.getInt(kSetSection, "RECMINUTE", largeCard ? 120 : 60);
    settings.writingMode = set.getInt(kSetSection, "RECMOD", 2);
    settings.recordAudio = set.getInt(kSetSection, "RECAUDIO", 1);
    settings.maxEventCount = set.getInt(kSetSection, "MAXEVENTNUM", 15);
    settings.triggerSet = set.getInt(kSetSection, "TRGSET", 3);
    settings.sensitivity = set.getInt(kSetSection, "ACCSEN", 5);
    settings.triggerLevels = {set.getInt(kSetSection, "ACCSENX", 2),
                              set.getInt(kSetSection, "ACCSENY", 2),
                              set.getInt(kSetSection, "ACCSENZ", 2)};
    // CARPULSETYPE outside -1..5 becomes -1.
    settings.carPulseType = clampedOr(set.getInt(kSetSection, "CARPULSETYPE", -1), -1, 5, -1);
}

void readTimeIni(const std::string& path, RecorderSettings& settings) {
    // Manual time means the time file exists; the time starts as now and is replaced only by a
    // LOCALTIME that parses.
    settings.manualTime = isRegularFile(path);
    settings.manualLocalTime = currentLocalTime();
    if (!settings.manualTime) return;
    std::string text =
        ProfileFile::readString(path, kSetSection, "LOCALTIME", "", kLocalTimeMaxChars);
    if (auto parsed = parseManualTime(text)) settings.manualLocalTime = *parsed;
}

void readSystemIni(const std::string& path, RecorderSettings& settings) {
    ProfileFile system = ProfileFile::load(path);
    settings.videoStandard = system.getString(kSystemSection, "videostd", "");
    // timezoneMinutes changes only when the key exists; otherwise it keeps its constructed value.
    if (system.find(kSystemSection, "timezone"))
        settings.timezoneMinutes = system.getInt(kSystemSection, "timezone", 0);
}

// The set.ini keys the settings writer stores, in the order of the recorder's table.
void setWrittenKeys(ProfileFile& set, const RecorderSettings& settings) {
    // Read-only keys are skipped, so their existing lines stay in the file; values are written as
    // decimal text.
    for (const auto& [key, value] : setIniValues(settings))
        if (!isReadOnlySetIniKey(key)) set.setString(kSetSection, key, std::to_string(value));
}

// Sets keys in a profile loaded from path (kept lines, kept encoding) and saves it.
template <typename Setter>
bool updateProfile(const std::string& path, Setter setter) {
    ProfileFile profile = ProfileFile::load(path);
    // A file that exists but cannot be read is never replaced by a rebuilt one.
    if (!profile.readProblem().empty()) return false;
    setter(profile);
    return profile.save(path);
}

bool removeFileIfPresent(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    // A file that was never there counts as removed: remove reports no error and the file is
    // absent.
    return !error && !std::filesystem::exists(path, error);
}

std::string configFolderOf(const std::string& cardFolder) {
    // An existing config folder found by findEntry is used; otherwise the path is built under the
    // card folder.
    return findEntry(cardFolder, kConfigFolder, EntryKind::Folder)
        .value_or(joinPath(cardFolder, kConfigFolder));
}

}  // namespace

// Yields 11 per-channel stems times 3 channels, then 10 card-wide keys, 43 pairs in all.
std::vector<std::pair<std::string, int>> setIniValues(const RecorderSettings& settings) {
    std::vector<std::pair<std::string, int>> values;
    // The member pointer lets one loop read any int field of ChannelSetting.
    auto perChannel = [&](const char* stem, int ChannelSetting::*field) {
        for (size_t n = 0; n < 3; ++n)
            values.emplace_back(stem + std::to_string(n + 1), settings.channels[n].*field);
    };
    perChannel("USECHANNEL", &ChannelSetting::used);
    perChannel("RECINGMODE", &ChannelSetting::recordingMode);
    perChannel("PRERECTIME", &ChannelSetting::preRecordSeconds);
    perChannel("POSTRECTIME", &ChannelSetting::postRecordSeconds);
    perChannel("PRERECINT", &ChannelSetting::preFrameRate);
    perChannel("POSTRECINT", &ChannelSetting::postFrameRate);
    perChannel("VIDEOQUALITY", &ChannelSetting::videoQuality);
    perChannel("PRESIZE", &ChannelSetting::preImageQuality);
    perChannel("POSTSIZE", &ChannelSetting::postImageQuality);
    perChannel("PREFIELD", &ChannelSetting::preImageResolution);
    perChannel("POSTFIELD", &ChannelSetting::postImageResolution);
    values.insert(values.end(), {{"RECMINUTE", settings.normalRecordMinutes},
                                 {"RECMOD", settings.writingMode},
                                 {"RECAUDIO", settings.recordAudio},
                                 {"MAXEVENTNUM", settings.maxEventCount},
                                 {"TRGSET", settings.triggerSet},
                                 {"ACCSEN", settings.sensitivity},
                                 {"ACCSENX", settings.triggerLevels[0]},
                                 {"ACCSENY", settings.triggerLevels[1]},
                                 {"ACCSENZ", settings.triggerLevels[2]},
                                 {"CARPULSETYPE", settings.carPulseType}});
    return values;
}

bool isReadOnlySetIniKey(const std::string& key) {
    std::string stem = toLowerAscii(key);
    // Trailing channel digits are stripped, so "PRESIZE2" and "RECMINUTE" both compare by stem.
    while (!stem.empty() && stem.back() >= '1' && stem.back() <= '3')
        stem.pop_back();
    return stem == "presize" || stem == "postsize" || stem == "prefield" || stem == "postfield" ||
           stem == "recminute";
}

RecorderSettings::RecorderSettings() {
    channels[0].used = 1;
    // The time is zeroed until a reader sets it.
    manualLocalTime = SYSTEMTIME{};
}

std::string cardSettingsPath(const std::string& cardFolder, const char* fileName) {
    std::string config = configFolderOf(cardFolder);
    // An existing entry of any kind under config is used; otherwise a path is built there.
    return findEntry(config, fileName, EntryKind::Any).value_or(joinPath(config, fileName));
}

std::string setIniProblemOf(const std::string& cardFolder) {
    std::string path = cardSettingsPath(cardFolder, kSetIni);
    return problemOf(ProfileFile::load(path), path);
}

RecorderSettings readRecorderSettings(const std::string& cardFolder,
                                      std::optional<uint64_t> cardTotalBytes) {
    RecorderSettings settings;
    // The three files are read independently; each reader fills its own fields.
    readSetIni(cardSettingsPath(cardFolder, kSetIni), cardTotalBytes, settings);
    readTimeIni(cardSettingsPath(cardFolder, kTimeIni), settings);
    readSystemIni(cardSettingsPath(cardFolder, kSystemIni), settings);
    return settings;
}

bool writeRecorderSettings(const std::string& cardFolder, const RecorderSettings& settings,
                           const SettingsWriteOptions& options) {
    // The folder is made first; an unreadable set.ini then stops the write before any file
    // changes.
    if (!makeFolders(configFolderOf(cardFolder))) return false;
    if (!setIniProblemOf(cardFolder).empty()) return false;
    // Each later step places ok after its call, so the call always runs and a failure is still
    // kept.
    bool ok = updateProfile(cardSettingsPath(cardFolder, kSetIni),
                            [&settings](ProfileFile& set) { setWrittenKeys(set, settings); });
    std::string timePath = cardSettingsPath(cardFolder, kTimeIni);
    if (settings.manualTime) {
        ok = updateProfile(timePath,
                           [&settings](ProfileFile& time) {
                               time.setString(kSetSection, "LOCALTIME",
                                              formatManualTime(settings.manualLocalTime));
                           }) &&
             ok;
    } else {
        ok = removeFileIfPresent(timePath) && ok;
    }
    // Vendor kind 1 leaves the system file untouched and returns the set and time results.
    if (options.vendorKind == 1) return ok;
    return updateProfile(cardSettingsPath(cardFolder, kSystemIni),
                         [&options](ProfileFile& system) {
                             system.setString(kSystemSection, "timezone",
                                              std::to_string(options.timezoneMinutes));
                             system.setString(kSystemSection, "videostd", options.videoStandard);
                         }) &&
           ok;
}

// Produces a complete set.ini with CRLF line ends; read-only keys and RECMINUTE are not included.
std::string defaultSetIniBytes() {
    std::string text = "[SET]\r\n";
    auto put = [&text](const std::string& key, int value) {
        text += key + "=" + std::to_string(value) + "\r\n";
    };
    static constexpr std::array<int, 3> kUse = {1, 0, 0};
    for (size_t n = 0; n < 3; ++n)
        put(channelKey("USECHANNEL", n), kUse[n]);
    struct PerChannel {
        const char* stem;
        int value;
    };
    for (PerChannel key : {PerChannel{"RECINGMODE", 1}, PerChannel{"PRERECINT", 10},
                           PerChannel{"POSTRECINT", 10}, PerChannel{"PRERECTIME", 15},
                           PerChannel{"POSTRECTIME", 5}, PerChannel{"VIDEOQUALITY", 3}})
        for (size_t n = 0; n < 3; ++n)
            put(channelKey(key.stem, n), key.value);
    put("CARPULSETYPE", -1);
    put("RECMOD", 2);
    put("RECAUDIO", 1);
    put("MAXEVENTNUM", 0);
    put("TRGSET", 3);
    put("ACCSEN", 5);
    put("ACCSENX", 2);
    put("ACCSENY", 2);
    put("ACCSENZ", 2);
    return text;
}

// (540, "ntsc") gives "[system]\r\ntimezone=540\r\nvideostd=ntsc\r\n".
std::string systemIniBytes(int timezoneMinutes, const std::string& videoStandard) {
    return "[system]\r\ntimezone=" + std::to_string(timezoneMinutes) +
           "\r\nvideostd=" + videoStandard + "\r\n";
}

bool writeDefaultSettingsFile(const std::string& cardFolder) {
    std::string config = configFolderOf(cardFolder);
    // The folder is made first; the whole set.ini is then replaced by the default text.
    return makeFolders(config) &&
           writeFileAtomically(cardSettingsPath(cardFolder, kSetIni), defaultSetIniBytes());
}

int currentTimezoneMinutes() {
    return localUtcOffsetMinutes(std::time(nullptr));
}

std::string formatManualTime(const SYSTEMTIME& time) {
    char text[64];
    // Fields are zero-padded, four digits for the year and two for the rest.
    std::snprintf(text, sizeof text, "%.4d.%.2d.%.2d;%.2d:%.2d:%.2d", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

std::optional<SYSTEMTIME> parseManualTime(const std::string& text) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // A seventh conversion catches any trailing character, so only exactly six parsed fields pass;
    // widths cap each field's digits.
    if (std::sscanf(text.c_str(), "%4u.%2u.%2u;%2u:%2u:%2u%c", &year, &month, &day, &hour, &minute,
                    &second, &tail) != 6)
        return std::nullopt;
    SYSTEMTIME time;
    time.wYear = uint16_t(year);
    time.wMonth = uint16_t(month);
    time.wDay = uint16_t(day);
    time.wHour = uint16_t(hour);
    time.wMinute = uint16_t(minute);
    time.wSecond = uint16_t(second);
    // Parsed numbers such as month 13 are rejected here rather than stored.
    if (!isValidDateTime(time)) return std::nullopt;
    return time;
}

}  // namespace dl
