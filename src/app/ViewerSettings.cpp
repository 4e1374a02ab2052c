/*
 * Reads and writes the viewer's settings file and works out the video standard from the locale.
 * load reads the program folder's seed copy only for the vendor and map type, which name a
 * per-model folder under the application data folder. It creates that folder, copies the seed
 * there when no copy exists yet, and then readValues fills every field from whichever file was
 * chosen. Each setter keeps the new value in its field and writes the same key at once, returning
 * whether the write succeeded. videoStandard reads the locale once and keeps the answer.
 */
#include "app/ViewerSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"

namespace dl {

// Vendor kind 1 names one model whatever the map type; kind 0 and every other kind pick the model
// by whether mapType is 1, so the default map type 4 gives the second model.
VendorModel vendorModelFor(int vendorKind, int mapType) {
    switch (vendorKind) {
        case 1:
            return {"Tarsilon", "KLT-S"};
        case 0:
            return {"NQRS", mapType == 1 ? "QM4100G" : "QM4100N"};
        default:
            return {"DriveRecorder", mapType == 1 ? "WT7200G" : "WT7200N"};
    }
}

VideoStandard videoStandardForCountryCode(int countryCode) {
    // A code listed here gives NTSC; every other code, including 0 for an unknown territory, gives
    // PAL.
    static constexpr int kNtscCodes[] = {1, 2, 51, 52, 56, 57, 58, 63, 81, 82, 84, 502, 506, 886};
    return std::find(std::begin(kNtscCodes), std::end(kNtscCodes), countryCode) !=
                   std::end(kNtscCodes)
               ? VideoStandard::Ntsc
               : VideoStandard::Pal;
}

int countryCodeForTerritory(const std::string& territory) {
    // ISO 3166 territory → telephone country code as the system's locale reports it.
    // Canada reports 2, as the locale database always did; the rest of the North
    // American numbering plan reports 1.
    static const std::map<std::string, int> kCodes = {
        {"US", 1},   {"CA", 2},   {"PR", 1},   {"DO", 1},   {"JM", 1},   {"TT", 1},   {"BS", 1},
        {"BB", 1},   {"RU", 7},   {"KZ", 7},   {"EG", 20},  {"ZA", 27},  {"GR", 30},  {"NL", 31},
        {"BE", 32},  {"FR", 33},  {"ES", 34},  {"HU", 36},  {"IT", 39},  {"RO", 40},  {"CH", 41},
        {"AT", 43},  {"GB", 44},  {"DK", 45},  {"SE", 46},  {"NO", 47},  {"PL", 48},  {"DE", 49},
        {"PE", 51},  {"MX", 52},  {"CU", 53},  {"AR", 54},  {"BR", 55},  {"CL", 56},  {"CO", 57},
        {"VE", 58},  {"MY", 60},  {"AU", 61},  {"ID", 62},  {"PH", 63},  {"NZ", 64},  {"SG", 65},
        {"TH", 66},  {"JP", 81},  {"KR", 82},  {"VN", 84},  {"CN", 86},  {"TR", 90},  {"IN", 91},
        {"PK", 92},  {"IR", 98},  {"MA", 212}, {"DZ", 213}, {"TN", 216}, {"NG", 234}, {"KE", 254},
        {"PT", 351}, {"LU", 352}, {"IE", 353}, {"IS", 354}, {"FI", 358}, {"BG", 359}, {"LT", 370},
        {"LV", 371}, {"EE", 372}, {"UA", 380}, {"RS", 381}, {"HR", 385}, {"SI", 386}, {"CZ", 420},
        {"SK", 421}, {"GT", 502}, {"SV", 503}, {"HN", 504}, {"NI", 505}, {"CR", 506}, {"PA", 507},
        {"BO", 591}, {"EC", 593}, {"PY", 595}, {"UY", 598}, {"HK", 852}, {"MO", 853}, {"TW", 886},
        {"AE", 971}, {"IL", 972}, {"SA", 966}, {"QA", 974},
    };
    // The lookup is exact and case-sensitive: "KR" gives 82, "kr" gives 0.
    auto found = kCodes.find(territory);
    return found == kCodes.end() ? 0 : found->second;
}

int countryCodeFromLocale() {
    // The first variable that is set and non-empty decides; if it has no territory, 0 is returned
    // without trying the later variables.
    for (const char* variable : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string locale = value;  // language[_TERRITORY][.codeset][@modifier]
        size_t underscore = locale.find('_');
        if (underscore == std::string::npos) return 0;
        // Example: "ko_KR.UTF-8" has its underscore at 2 and its dot at 5, so substr(3, 2) is "KR"
        // and the result is 82. For "en_US", end is npos, the count runs past the string's end and
        // substr keeps the rest, "US".
        size_t end = locale.find_first_of(".@", underscore);
        return countryCodeForTerritory(locale.substr(underscore + 1, end - underscore - 1));
    }
    return 0;
}

namespace {

// Unknown values keep the metric, 24-hour, recorder-order defaults.
void readDisplayFormat(const ProfileFile& file, DisplayFormat& format) {
    format.speedUnit =
        file.getInt("DISPLAY", "SpeedUnit", 0) == 1 ? SpeedUnit::Mph : SpeedUnit::Kmh;
    format.distanceUnit =
        file.getInt("DISPLAY", "DistanceUnit", 0) == 1 ? DistanceUnit::Miles : DistanceUnit::Km;
    // ClockHours is stored as 24 or 12, unlike the 0/1 keys around it; any value but 12 gives the
    // 24-hour clock.
    format.clock = file.getInt("DISPLAY", "ClockHours", 24) == 12 ? ClockHours::Twelve
                                                                  : ClockHours::TwentyFour;
    format.dateOrder =
        file.getInt("DISPLAY", "DateOrder", 0) == 1 ? DateOrder::Locale : DateOrder::Recorder;
    // The locale date pattern is not stored in the file; it is taken afresh on each read.
    format.localeDate = localeDatePattern();
}

}  // namespace

ViewerSettings ViewerSettings::load(const std::string& programFolder) {
    ViewerSettings settings;
    settings.programFolder_ = programFolder;
    std::string seed = joinPath(programFolder, kFileName);
    // The seed is read only to name the vendor and model folders; the values themselves come from
    // readValues.
    ProfileFile seedProfile = ProfileFile::load(seed);
    VendorModel names = vendorModelFor(seedProfile.getInt("GUI", "Vender", 1),
                                       seedProfile.getInt("MAP", "MapType", 4));
    settings.vendorName_ = names.vendor;
    settings.modelNameForFolder_ = names.model;

    std::string appData = appDataFolder();
    // With no application data folder, or when the model folder cannot be made, settingsFolder_
    // stays empty and the settings file is the program folder's seed itself.
    if (!appData.empty()) {
        std::string vendorFolder = joinPath(appData, names.vendor);
        std::string modelFolder = joinPath(vendorFolder, names.model);
        if (makeFolders(modelFolder)) settings.settingsFolder_ = modelFolder;
    }
    std::string folder =
        settings.settingsFolder_.empty() ? programFolder : settings.settingsFolder_;
    settings.settingsFile_ = joinPath(folder, kFileName);
    // The seed is copied only into a per-model folder that has no copy yet, so edits already
    // written there are kept. A failed copy is not reported, because the error code is dropped.
    if (!settings.settingsFolder_.empty() && !isRegularFile(settings.settingsFile_) &&
        isRegularFile(seed)) {
        std::error_code error;
        std::filesystem::copy_file(seed, settings.settingsFile_,
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    settings.readValues();
    return settings;
}

void ViewerSettings::readValues() {
    ProfileFile file = ProfileFile::load(settingsFile_);
    // Empty or missing folder keys fall back to the documents folder; cardFolder below does not
    // and may stay empty.
    auto folderOrDocuments = [&](const char* key) {
        std::string value = file.getString("RunParam", key, "", 260);
        return value.empty() ? documentsFolder() : value;
    };
    vendorKind = file.getInt("GUI", "Vender", 1);
    language = file.getInt("GUI", "Language", 0);
    dateDesc = file.getInt("GUI", "DateDesc", 0);
    mapType = file.getInt("MAP", "MapType", 4);
    offlineMapFile = file.getString("MAP", "OfflineMap", "", 4096);
    forceGdi = file.getInt("SYSTEM", "ForceGDI", 0);
    deblock = file.getInt("SYSTEM", "Deblock", 0);
    deInterlace = file.getInt("SYSTEM", "DeInterlace", 99);
    keepDamagedFiles = file.getInt("SYSTEM", "KeepDamagedFiles", 0);
    showGpsTime = file.getInt("SYSTEM", "ShowGpsTime", 0);
    readDisplayFormat(file, display);
    gauges = file.getInt("DISPLAY", "Gauges", 0) != 0;
    // Both reading and setRedactStyle fold any value but 1 to 0.
    redactStyle = file.getInt("REDACT", "Style", 0) == 1 ? 1 : 0;
    cameraGrid =
        CameraGrid::parse(file.getString("DISPLAY", "CameraGrid", "", 64)).value_or(CameraGrid());
    skipParked = file.getInt("PLAY", "SkipParked", 0) != 0;
    // A speed in the file outside 2, 4, 8 and 16, such as 3, becomes 16.
    skipParkedSpeed = skipSpeedOf(file.getInt("PLAY", "SkipParkedSpeed", kDefaultSkipParkedSpeed));
    shownModelName = file.getString("GUI", "ModelName", "Drive Recorder", 260);
    jpegFolder = folderOrDocuments("SaveJpgFolder");
    aviFolder = folderOrDocuments("SaveAviFolder");
    backupFolder = folderOrDocuments("BackupFolder");
    logFolder = folderOrDocuments("SaveLogFolder");
    cardFolder = file.getString("RunParam", "OpenSDFolder", "", 260);
    kmlPointer = file.getInt("KML", "Pointer", 1);
    kmlRoute = file.getInt("KML", "Route", 1);
    kmlRunViewer = file.getInt("KML", "RunGoogleEarth", 1);
    kmlPointerInterval = file.getInt("KML", "PointerInterval", 10);
    kmlLineWidth = file.getInt("KML", "LineWidth", 5);
    kmlLineOpacity = file.getInt("KML", "LineOpacity", 100);
    kmlLineColor = file.getInt("KML", "LineColor", 255);
}

bool ViewerSettings::setDisplayFormat(const DisplayFormat& format) {
    display = format;
    // Each call comes before && wrote, so every key is written even after an earlier write fails.
    // The result is true only when all four writes succeed.
    bool wrote = writeInt("DISPLAY", "SpeedUnit", int(format.speedUnit));
    wrote = writeInt("DISPLAY", "DistanceUnit", int(format.distanceUnit)) && wrote;
    wrote = writeInt("DISPLAY", "ClockHours", int(format.clock)) && wrote;
    return writeInt("DISPLAY", "DateOrder", int(format.dateOrder)) && wrote;
}

bool ViewerSettings::setGauges(bool shown) {
    gauges = shown;
    return writeInt("DISPLAY", "Gauges", shown ? 1 : 0);
}

bool ViewerSettings::setRedactStyle(int style) {
    redactStyle = style == 1 ? 1 : 0;
    return writeInt("REDACT", "Style", redactStyle);
}

bool ViewerSettings::setCameraGrid(const CameraGrid& grid) {
    cameraGrid = grid;
    return ProfileFile::writeString(settingsFile_, "DISPLAY", "CameraGrid", grid.text());
}

int ViewerSettings::skipSpeedOf(int speed) {
    // Example: 8 stays 8; 0 or 5 gives 16.
    return speed == 2 || speed == 4 || speed == 8 || speed == 16 ? speed : kDefaultSkipParkedSpeed;
}

bool ViewerSettings::setSkipParked(bool skip, int speed) {
    skipParked = skip;
    skipParkedSpeed = skipSpeedOf(speed);
    // Kept in wrote so the second write still happens when the first fails.
    const bool wrote = writeInt("PLAY", "SkipParked", skip ? 1 : 0);
    return writeInt("PLAY", "SkipParkedSpeed", skipParkedSpeed) && wrote;
}

VideoStandard ViewerSettings::videoStandard() {
    // The environment is read on the first call only; later changes to it do not change this
    // object's answer.
    if (!videoStandard_) videoStandard_ = videoStandardForCountryCode(countryCodeFromLocale());
    return *videoStandard_;
}

bool ViewerSettings::writeRunParam(const char* key, std::string& field, const std::string& value) {
    // The field is updated before the write, so it holds the new value even when writing fails.
    field = value;
    return ProfileFile::writeString(settingsFile_, "RunParam", key, value);
}

bool ViewerSettings::setJpegFolder(const std::string& folder) {
    return writeRunParam("SaveJpgFolder", jpegFolder, folder);
}
bool ViewerSettings::setAviFolder(const std::string& folder) {
    return writeRunParam("SaveAviFolder", aviFolder, folder);
}
bool ViewerSettings::setBackupFolder(const std::string& folder) {
    return writeRunParam("BackupFolder", backupFolder, folder);
}
bool ViewerSettings::setLogFolder(const std::string& folder) {
    return writeRunParam("SaveLogFolder", logFolder, folder);
}
bool ViewerSettings::setCardFolder(const std::string& folder) {
    return writeRunParam("OpenSDFolder", cardFolder, folder);
}

bool ViewerSettings::setOfflineMapFile(const std::string& path) {
    offlineMapFile = path;
    return ProfileFile::writeString(settingsFile_, "MAP", "OfflineMap", path);
}

bool ViewerSettings::writeInt(const std::string& section, const std::string& key, int value) const {
    return ProfileFile::writeInt(settingsFile_, section, key, value);
}

}  // namespace dl
