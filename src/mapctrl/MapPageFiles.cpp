/*
 * Reads the three map pages from the program folder's map folder into a MapAssets, and records
 * that the icons come from the program folder and where Leaflet is.
 */
#include "mapctrl/MapPageFiles.h"

#include "platform/FileSearch.h"

namespace dl {

namespace {

std::string readPage(const std::string& programFolder, const char* name) {
    // A file that cannot be read gives an empty page rather than an error.
    return readFileBytes(joinPath(joinPath(programFolder, kMapPageFolder), name)).value_or("");
}

}  // namespace

MapAssets loadMapAssets(const std::string& programFolder, const std::string& leafletFolder) {
    MapAssets assets;
    assets.googlePage = readPage(programFolder, kGooglePageFile);
    assets.naverPage = readPage(programFolder, kNaverPageFile);
    assets.openStreetMapPage = readPage(programFolder, kOpenStreetMapPageFile);
    assets.iconFolder = programFolder;
    assets.leafletFolder = leafletFolder;
    return assets;
}

}  // namespace dl
