#include "mapcore/MapScriptArguments.h"

#include <cstdio>

namespace dl {

// Formatted by hand rather than with "%f": the C library would follow the user's locale
// (a decimal comma), the page needs a point.
std::string formatDegrees(double degrees) {
    bool negative = degrees < 0;
    long long micro = static_cast<long long>((negative ? -degrees : degrees) * 1e6 + 0.5);
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%06lld", negative && micro ? "-" : "", micro / 1000000,
                  micro % 1000000);
    return text;
}

std::vector<std::string> pointArguments(const MapPoint& point) {
    return {formatDegrees(point.latitude), formatDegrees(point.longitude),
            std::to_string(point.entry), std::to_string(point.record), std::to_string(point.kind)};
}

std::vector<std::string> moveCenterArguments(int entry, double latitude, double longitude,
                                             std::optional<double> headingDeg) {
    return {formatDegrees(latitude), formatDegrees(longitude), std::to_string(entry), "0",
            headingDeg ? formatDegrees(*headingDeg) : std::string()};
}

}  // namespace dl
