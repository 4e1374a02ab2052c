#pragma once
// Where the map pages, icons, Leaflet and the offline map live on disk. The pages are
// files in the program folder's "map" folder rather than compiled-in resources: whoever
// deploys the viewer puts the map services' keys into them, and the CLI serves them
// without Qt.

#include <string>
#include <vector>

#include "mapcore/MapReplyBuilder.h"

namespace dl {

inline constexpr const char* kMapPageFolder = "map";
inline constexpr const char* kGooglePageFile = "map_google_179.html";
inline constexpr const char* kNaverPageFile = "map_naver_178.html";
inline constexpr const char* kOpenStreetMapPageFile = "map_osm.html";
inline constexpr const char* kDebianLeafletFolder = "/usr/share/javascript/leaflet";
// Names another folder holding Leaflet's files (a copy beside a viewer installed without
// Debian's libjs-leaflet).
inline constexpr const char* kLeafletFolderVariable = "DRIVLOOK_LEAFLET_FOLDER";

// Leaflet's folder: $DRIVLOOK_LEAFLET_FOLDER when set, else Debian's.
std::string defaultLeafletFolder();
// Whether folder holds Leaflet's script and style sheet.
bool leafletInstalled(const std::string& folder);

// Reads the three pages from programFolder/map and takes the icons from programFolder;
// a missing page reads as empty (the server then answers "not found"). A non-empty
// offlineMapFile is opened as the OpenStreetMap page's tile set (see openOfflineMap).
MapAssets loadMapAssets(const std::string& programFolder,
                        const std::string& leafletFolder = defaultLeafletFolder(),
                        const std::string& offlineMapFile = {});

// Opens an MBTiles file for the map server: the file, or none with the one-line reason
// ("cannot use FILE: why"). An empty path gives none and no reason.
struct OfflineMapChoice {
    std::shared_ptr<const MbTilesFile> file;
    std::string error;
};
OfflineMapChoice openOfflineMap(const std::string& path);

// The files the server needs for mapType that cannot be read below programFolder: the
// page mapType selects (none for a map type without a page) and the three icons.
std::vector<std::string> missingMapFiles(const std::string& programFolder, int mapType);

}  // namespace dl
