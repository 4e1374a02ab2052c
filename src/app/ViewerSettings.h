#pragma once
// The viewer's own settings (rovududo.ini): vendor and model identity, map type, video
// switches, the folders the dialogs used last, and the KML export options.

#include <optional>
#include <string>

#include "app/CameraGrid.h"
#include "app/DisplayFormat.h"

namespace dl {

struct VendorModel {
    std::string vendor;
    std::string model;
};

// Vendor and model names from the Vender and MapType values.
VendorModel vendorModelFor(int vendorKind, int mapType);

enum class VideoStandard { Ntsc = 1, Pal = 2 };

// 1 (NTSC) for the country codes of NTSC countries, 2 (PAL) for any other code.
VideoStandard videoStandardForCountryCode(int countryCode);
// The telephone country code of the locale's territory (LC_ALL, then LC_TELEPHONE, then
// LANG); 0 when the territory is unknown.
int countryCodeFromLocale();
// The calling code of an ISO 3166 territory ("KR" → 82); 0 when unknown.
int countryCodeForTerritory(const std::string& territory);

class ViewerSettings {
  public:
    static constexpr const char* kFileName = "rovududo.ini";

    // Locates the settings folder (application data + vendor + model, created when
    // missing, seeded from the program folder's copy) and reads every value.
    static ViewerSettings load(const std::string& programFolder);

    const std::string& settingsFolder() const { return settingsFolder_; }
    const std::string& settingsFile() const { return settingsFile_; }
    const std::string& vendorName() const { return vendorName_; }
    const std::string& modelName() const { return modelNameForFolder_; }

    int vendorKind = 1;
    int language = 0;
    int dateDesc = 0;
    int mapType = 4;
    // An MBTiles file of map tiles for use without the Internet ("MAP", "OfflineMap");
    // empty: the online tiles.
    std::string offlineMapFile;
    int forceGdi = 0;
    int deblock = 0;
    int deInterlace = 99;
    std::string shownModelName = "Drive Recorder";
    std::string jpegFolder;
    std::string aviFolder;
    std::string backupFolder;
    std::string logFolder;
    std::string cardFolder;
    int kmlPointer = 1;
    int kmlRoute = 1;
    int kmlRunViewer = 1;
    int kmlPointerInterval = 10;
    int kmlLineWidth = 5;
    int kmlLineOpacity = 100;
    int kmlLineColor = 255;
    int browserSecurityFlag = 0;
    // Opening a card leaves files too short to hold a record where they are and names them,
    // instead of deleting them ("SYSTEM", "KeepDamagedFiles").
    int keepDamagedFiles = 0;
    // Recorder times are shown and exported with the recorder clock's error, measured
    // against GPS, taken off ("SYSTEM", "ShowGpsTime").
    int showGpsTime = 0;
    // Units, clock and date order of everything shown, printed and burnt in (section
    // "DISPLAY": "SpeedUnit" 0 km/h 1 mph, "DistanceUnit" 0 km 1 miles, "ClockHours" 24 or
    // 12, "DateOrder" 0 the recorder's 1 the desktop's).
    DisplayFormat display;
    // The gauges over the front camera's picture (View menu; "DISPLAY", "Gauges").
    bool gauges = false;
    // How the window's exports hide marked regions ("REDACT", "Style"): 0 blur, 1 pixelate.
    int redactStyle = 0;
    // What each cell of the 2 x 2 grid shows ("DISPLAY", "CameraGrid": "1,2,3,info"; an
    // unreadable value gives the standard arrangement).
    CameraGrid cameraGrid;
    // Forward play goes through parked stretches at skipParkedSpeed times (Play menu; "PLAY",
    // "SkipParked" 0 or 1, "SkipParkedSpeed" 2, 4, 8 or 16).
    bool skipParked = false;
    int skipParkedSpeed = kDefaultSkipParkedSpeed;
    static constexpr int kDefaultSkipParkedSpeed = 16;
    // 2, 4, 8 or 16; any other value gives the default.
    static int skipSpeedOf(int speed);

    // Computed on first use and kept.
    VideoStandard videoStandard();

    // One writer per folder setting: keeps the value and writes it to section "RunParam".
    bool setJpegFolder(const std::string& folder);
    bool setAviFolder(const std::string& folder);
    bool setBackupFolder(const std::string& folder);
    bool setLogFolder(const std::string& folder);
    bool setCardFolder(const std::string& folder);
    // Keeps and writes the offline map file of section "MAP".
    bool setOfflineMapFile(const std::string& path);

    // Keeps the display choices and writes section "DISPLAY".
    bool setDisplayFormat(const DisplayFormat& format);
    // Keeps and writes whether the gauges are shown.
    bool setGauges(bool shown);
    // Keeps and writes how marked regions are hidden (0 blur, 1 pixelate).
    bool setRedactStyle(int style);
    // Keeps and writes the arrangement of the 2 x 2 grid.
    bool setCameraGrid(const CameraGrid& grid);
    // Keeps and writes whether parked stretches are skipped, and at which speed.
    bool setSkipParked(bool skip, int speed);

    // Writes one integer value of the settings file.
    bool writeInt(const std::string& section, const std::string& key, int value) const;

  private:
    bool writeRunParam(const char* key, std::string& field, const std::string& value);
    void readValues();

    std::string programFolder_;
    std::string settingsFolder_;
    std::string settingsFile_;
    std::string vendorName_;
    std::string modelNameForFolder_;
    std::optional<VideoStandard> videoStandard_;
};

}  // namespace dl
