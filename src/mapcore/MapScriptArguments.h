#pragma once
// The page functions' arguments as the program passes them: strings, degrees with six
// decimals ("%f"), indexes in decimal ("%d").

#include <optional>
#include <string>
#include <vector>

#include "mapcore/MapPoint.h"

namespace dl {

std::string formatDegrees(double degrees);
// latitude, longitude, entry, record, kind: the arguments of addRoute and addSingleRoute.
std::vector<std::string> pointArguments(const MapPoint& point);
// latitude, longitude, entry, "0" and the heading in degrees (empty when unknown): the
// arguments of doMoveCenter.
std::vector<std::string> moveCenterArguments(int entry, double latitude, double longitude,
                                             std::optional<double> headingDeg = std::nullopt);

}  // namespace dl
