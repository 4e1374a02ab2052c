#pragma once
// What the trip library keeps: vehicles, the files of recordings and logs (by SHA-256), the
// imports of cards and backups, trips with their waypoints, and blocks of per-second
// telemetry that the card-wide search runs over.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cardsearch/CardTelemetry.h"
#include "cardsearch/SourceTelemetry.h"

namespace dl {

struct LibraryVehicle {
    int64_t id = 0;
    std::string name;
    int trips = 0;
    int files = 0;
    double distanceM = 0;
    std::optional<int64_t> firstMs;  // the first trip's begin
    std::optional<int64_t> lastMs;   // the last trip's end
};

// No file of the library covers more than this (logs last about an hour): the files that
// cover a moment begin at most this long before it.
inline constexpr int64_t kMaxRecordingSpanMs = 2 * 3600 * 1000;

// A recording's camera file, its sound or a log, as the library keeps it.
struct LibraryFile {
    std::string sha256;  // of the data file or log: the file's key
    std::string indexSha256;
    SourceKind kind = SourceKind::Video;
    int channel = -1;
    bool event = false;
    int64_t beginMs = 0;  // what it covers (play milliseconds)
    int64_t endMs = 0;
    int64_t sizeBytes = 0;
    std::string folder;  // where it is kept: the backup's folder or the library's copy
    std::string relativePath;
    std::string indexRelativePath;

    std::string path() const;
    // The file as the recording that holds a moment, as searches name it.
    CoveringEntry entry() const;
};

// One card or backup read into the library.
struct LibraryImport {
    int64_t id = 0;
    int64_t vehicleId = 0;
    std::string sourceFolder;
    std::string copyFolder;  // empty: the files stay in sourceFolder
    int64_t importedAtMs = 0;
    std::string settingsText;  // the recorder's config/set.ini
    std::string versionText;   // config/version.ini
    bool clockMeasured = false;
    int clockZoneMinutes = 0;
    int64_t clockErrorMs = 0;
    // Filled by queries:
    std::string vehicle;
    int newFiles = 0;
    int knownFiles = 0;
};

struct Waypoint {
    int64_t timeMs = 0;
    double latitude = 0;
    double longitude = 0;
    double speedKmh = 0;
};

// A continuous stretch of driving.
struct Trip {
    int64_t id = 0;
    int64_t vehicleId = 0;
    std::string vehicle;
    int64_t beginMs = 0;
    int64_t endMs = 0;
    double distanceM = 0;
    double topSpeedKmh = 0;
    int events = 0;  // event recordings during the trip (filled by queries)

    int64_t durationMs() const { return endMs - beginMs; }
};

// A place and a distance around it.
struct PlaceRadius {
    double latitude = 0;
    double longitude = 0;
    double radiusM = 0;
};

// What trips and searches are limited to; unset parts do not limit.
struct LibraryScope {
    std::optional<std::string> vehicle;
    std::optional<int64_t> fromMs;  // play milliseconds
    std::optional<int64_t> toMs;
    std::optional<PlaceRadius> near;
};

// The seconds of one vehicle's telemetry that begin at beginSecond, kBlockSeconds long.
inline constexpr int64_t kBlockSeconds = 600;

struct TelemetryBlockSummary {
    int maxAccelCentiG = 0;  // the largest horizontal acceleration, hundredths of g, rounded
    int maxSpeedKmh = 0;     // rounded
    int signalBits = 0;      // car signals seen on
    bool gpsLost = false;    // some second without a fix
    bool hasPlace = false;   // the box of the fixes
    double minLatitude = 0, maxLatitude = 0, minLongitude = 0, maxLongitude = 0;
};

}  // namespace dl
