/*
 * Decides when the map's position arrow moves, and holds two geometry helpers. screenPixelsBetween
 * projects both points to Web Mercator pixels at zoom 0 and scales them by 2^zoom. headingBetween
 * gives a bearing only once two points lie far enough apart. MapArrowFollow keeps the last
 * position sent, its time and the page zoom; consider reads them without changing them. moved must
 * follow each real move, so that the next consider measures from there.
 */
#include "mapcore/MapArrowFollow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dl {

namespace {

constexpr double kTilePixels = 256;
// Web Mercator stops here; the page cannot show anything nearer to the poles.
constexpr double kMaxMercatorLatitude = 85.05112878;

// The point's place on the map at zoom 0, in pixels from the north-west corner.
std::pair<double, double> worldPixels(const MapPoint& point) {
    // Clamping keeps tan and 1/cos finite near the poles.
    const double latitude =
        std::clamp(point.latitude, -kMaxMercatorLatitude, kMaxMercatorLatitude) * std::numbers::pi /
        180;
    // Longitude 0 gives 128, the middle of the 256-pixel world.
    const double x = (point.longitude + 180) / 360 * kTilePixels;
    const double y =
        (1 - std::log(std::tan(latitude) + 1 / std::cos(latitude)) / std::numbers::pi) / 2 *
        kTilePixels;
    return {x, y};
}

// The point as the page receives it: degrees with six decimals.
MapPoint asSent(MapPoint point) {
    // shown_ holds this rounded form, so positions that differ only past six decimals land on the
    // same point.
    point.latitude = std::round(point.latitude * 1e6) / 1e6;
    point.longitude = std::round(point.longitude * 1e6) / 1e6;
    return point;
}

}  // namespace

double screenPixelsBetween(const MapPoint& a, const MapPoint& b, double zoom) {
    const auto [ax, ay] = worldPixels(a);
    const auto [bx, by] = worldPixels(b);
    const double scale = std::exp2(zoom);
    // Takes the larger axis difference; at zoom 16 the scale is 65536, so 1/65536 of a world pixel
    // is one screen pixel.
    return std::max(std::fabs(ax - bx), std::fabs(ay - by)) * scale;
}

std::optional<double> headingBetween(double fromLatitude, double fromLongitude, double toLatitude,
                                     double toLongitude, double minMetres) {
    constexpr double kEarthRadiusM = 6371000.0;
    constexpr double kRadians = 3.14159265358979323846 / 180.0;
    const double lat1 = fromLatitude * kRadians, lat2 = toLatitude * kRadians;
    const double dLon = (toLongitude - fromLongitude) * kRadians;
    const double north = lat2 - lat1;
    // This flat approximation serves only the distance check; the bearing below uses the spherical
    // formula.
    const double east = dLon * std::cos((lat1 + lat2) / 2);
    if (std::hypot(north, east) * kEarthRadiusM < minMetres) return std::nullopt;
    const double y = std::sin(dLon) * std::cos(lat2);
    const double x =
        std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
    const double degrees = std::atan2(y, x) / kRadians;
    // atan2 gives (-180, 180]; negatives are shifted, so -90 (west) becomes 270.
    return degrees < 0 ? degrees + 360.0 : degrees;
}

MapArrowFollow::Decision MapArrowFollow::consider(const MapPoint& position, int64_t nowMs) const {
    // Under one pixel apart: no move and nothing to retry. After construction or forget there is
    // no shown_, so only the time check applies.
    if (shown_ && screenPixelsBetween(*shown_, asSent(position), zoom_) < 1) return {};
    const int64_t sinceMove = nowMs - lastMoveMs_;
    // With 100 ms since the last move, retry in 250 - 100 = 150 ms.
    if (sinceMove < kMinMoveIntervalMs) return {false, int(kMinMoveIntervalMs - sinceMove)};
    return {true, 0};
}

void MapArrowFollow::moved(const MapPoint& position, int64_t nowMs) {
    shown_ = asSent(position);
    lastMoveMs_ = nowMs;
}

void MapArrowFollow::setZoom(double zoom) {
    // A zoom that is not finite or lies outside 0..30 is ignored, and the previous one stays.
    if (std::isfinite(zoom) && zoom >= 0 && zoom <= 30) zoom_ = zoom;
}

void MapArrowFollow::forget() {
    shown_.reset();
    // Halving the minimum keeps nowMs minus it inside int64_t for clock values of ordinary size,
    // while still far exceeding kMinMoveIntervalMs.
    lastMoveMs_ = std::numeric_limits<int64_t>::min() / 2;
}

}  // namespace dl
