#pragma once
// Where the map pages, icons and Leaflet live on disk. The pages are files in the program
// folder's "map" folder rather than compiled-in resources: whoever deploys the viewer puts
// the map services' keys into them, and the CLI serves them without Qt.

#include <string>
#include <vector>

#include "mapctrl/MapReplyBuilder.h"

namespace dl {

inline constexpr const char* kMapPageFolder = "map";
inline constexpr const char* kGooglePageFile = "map_google_179.html";
inline constexpr const char* kNaverPageFile = "map_naver_178.html";
inline constexpr const char* kOpenStreetMapPageFile = "map_osm.html";
inline constexpr const char* kDebianLeafletFolder = "/usr/share/javascript/leaflet";

// Reads the three pages from programFolder/map and takes the icons from programFolder;
// a missing page reads as empty (the server then answers "not found").
MapAssets loadMapAssets(const std::string& programFolder,
                        const std::string& leafletFolder = kDebianLeafletFolder);

// The files the server needs for mapType that cannot be read below programFolder: the
// page mapType selects (none for a map type without a page) and the three icons.
std::vector<std::string> missingMapFiles(const std::string& programFolder, int mapType);

}  // namespace dl
