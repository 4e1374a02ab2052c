/*
 * Finds and loads what the map server sends: the three pages from the program folder's map folder,
 * the icon and Leaflet folders, and an optional MBTiles file for offline tiles. loadMapAssets
 * reads every page whatever the map type and folds openOfflineMap's outcome into the assets, so a
 * bad offline file becomes a reason string, not a failure. missingMapFiles checks ahead of serving
 * the one page a map type needs plus the icons.
 */
#include "mapcore/MapPageFiles.h"

#include <cstdlib>

#include "platform/FileSearch.h"

namespace dl {

namespace {

std::string pagePath(const std::string& programFolder, const char* name) {
    return joinPath(joinPath(programFolder, kMapPageFolder), name);
}

std::string readPage(const std::string& programFolder, const char* name) {
    // An unreadable page becomes an empty string; the reply builder answers an empty stored page
    // with its not-found page.
    return readFileBytes(pagePath(programFolder, name)).value_or("");
}

// Uses the same three map types as the builder's page choice; for any other type missingMapFiles
// checks only the icons.
const char* pageFileOf(int mapType) {
    switch (mapType) {
        case kMapTypeGoogle:
            return kGooglePageFile;
        case kMapTypeNaver:
            return kNaverPageFile;
        case kMapTypeOpenStreetMap:
            return kOpenStreetMapPageFile;
        default:
            return nullptr;
    }
}

}  // namespace

std::string defaultLeafletFolder() {
    const char* folder = std::getenv(kLeafletFolderVariable);
    // A variable set to an empty string counts as unset.
    return folder && *folder ? folder : kDebianLeafletFolder;
}

bool leafletInstalled(const std::string& folder) {
    return isRegularFile(joinPath(folder, "leaflet.js")) &&
           isRegularFile(joinPath(folder, "leaflet.css"));
}

MapAssets loadMapAssets(const std::string& programFolder, const std::string& leafletFolder,
                        const std::string& offlineMapFile) {
    MapAssets assets;
    assets.googlePage = readPage(programFolder, kGooglePageFile);
    assets.naverPage = readPage(programFolder, kNaverPageFile);
    assets.openStreetMapPage = readPage(programFolder, kOpenStreetMapPageFile);
    assets.iconFolder = programFolder;
    assets.leafletFolder = leafletFolder;
    OfflineMapChoice offlineMap = openOfflineMap(offlineMapFile);
    assets.offlineMap = std::move(offlineMap.file);
    assets.offlineMapError = std::move(offlineMap.error);
    return assets;
}

OfflineMapChoice openOfflineMap(const std::string& path) {
    OfflineMapChoice choice;
    // No path gives no file and no error, so offlineMapScript later writes null rather than a
    // reason.
    if (path.empty()) return choice;
    std::string error;
    if (!isRegularFile(path))
        error = "no such file";
    else
        choice.file = MbTilesFile::open(path, error);
    // Both failures end here: a missing file gives "no such file", a failed open gives whatever
    // MbTilesFile::open wrote into error.
    if (!choice.file) choice.error = "cannot use " + path + ": " + error;
    return choice;
}

std::vector<std::string> missingMapFiles(const std::string& programFolder, int mapType) {
    std::vector<std::string> needed;
    if (const char* page = pageFileOf(mapType)) needed.push_back(pagePath(programFolder, page));
    for (std::string_view icon : kMapIconNames)
        needed.push_back(joinPath(programFolder, std::string(icon)));
    std::vector<std::string> missing;
    for (const std::string& path : needed)
        if (fileSize(path) <= 0) missing.push_back(path);
    return missing;
}

}  // namespace dl
