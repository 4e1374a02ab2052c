#pragma once
// The report's map picture: the offline map's tiles (an MBTiles file) around the route, with
// the route and the event's place drawn over them; without a usable offline map, or without
// tiles there, the route alone on a plain ground. The note says which, and credits the tiles.

#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace dl {

struct GeoPoint {
    double latitude = 0;  // decimal degrees, negative south and west
    double longitude = 0;
};

struct MapPicture {
    QImage image;
    std::string note;
};

MapPicture reportMapPicture(const std::vector<GeoPoint>& route, std::optional<GeoPoint> place,
                            const std::string& offlineMapFile, int width, int height);

}  // namespace dl
