/*
 * Great-circle distance by the haversine formula on a sphere of mean earth radius, and a
 * latitude/longitude box around a point for quick range filtering.
 */
#include "library/GeoDistance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dl {
namespace {

constexpr double kEarthRadiusM = 6371008.8;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

double distanceMeters(double latitude1, double longitude1, double latitude2, double longitude2) {
    double dLat = radians(latitude2 - latitude1);
    double dLon = radians(longitude2 - longitude1);
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(radians(latitude1)) * std::cos(radians(latitude2)) * std::sin(dLon / 2) *
                   std::sin(dLon / 2);
    // sqrt(a) can round just above 1 for opposite points; clamping keeps asin inside its domain.
    return 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(a)));
}

GeoBox boxAround(double latitude, double longitude, double radiusM) {
    // 1000 m gives about 0.00899 degrees of latitude.
    double dLat = radiusM / kEarthRadiusM * 180.0 / std::numbers::pi;
    // Floored so the division stays finite at the poles; at latitude 60 the 1000 m box spans about
    // 0.01799 degrees of longitude.
    double cosLat = std::max(std::cos(radians(latitude)), 1e-6);
    // Near the poles the width is capped at 180 degrees either side.
    double dLon = std::min(180.0, dLat / cosLat);
    return {latitude - dLat, latitude + dLat, longitude - dLon, longitude + dLon};
}

}  // namespace dl
