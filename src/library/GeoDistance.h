#pragma once
// Distances on the earth between GPS positions (a sphere is close enough for trips).

namespace dl {

// Metres along the great circle between two positions in decimal degrees.
double distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2);

// The box of latitudes and longitudes that holds every point within radiusM of a place.
struct GeoBox {
    double minLatitude = 0, maxLatitude = 0, minLongitude = 0, maxLongitude = 0;
};
GeoBox boxAround(double latitude, double longitude, double radiusM);

}  // namespace dl
