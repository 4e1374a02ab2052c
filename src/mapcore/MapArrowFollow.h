#pragma once
// When the position arrow moves while the player plays: only when it moves on screen, by
// a pixel or more at the page's zoom, and at most once per kMinMoveIntervalMs. Between
// moves the page has nothing to do, so it renders nothing.

#include <cstdint>
#include <limits>
#include <optional>

#include "mapcore/MapPoint.h"

namespace dl {

// The page's zoom before it has said otherwise (its initial view).
inline constexpr double kInitialPageZoom = 16;

// How far apart two positions lie on a Web Mercator map (256-pixel tiles) at zoom, in
// screen pixels along the longer axis.
double screenPixelsBetween(const MapPoint& a, const MapPoint& b, double zoom);

// The initial bearing from one position to another, degrees clockwise from north in
// [0, 360); none when they lie less than minMetres apart.
std::optional<double> headingBetween(double fromLatitude, double fromLongitude, double toLatitude,
                                     double toLongitude, double minMetres = 2.0);

class MapArrowFollow {
  public:
    static constexpr int kMinMoveIntervalMs = 250;

    struct Decision {
        bool move = false;
        // When not moving now although the arrow would move on screen: try again after
        // this many milliseconds (0: nothing to catch up).
        int retryInMs = 0;
    };

    // Whether the arrow should move to position at nowMs (a monotonic clock).
    Decision consider(const MapPoint& position, int64_t nowMs) const;
    // The arrow was put at position.
    void moved(const MapPoint& position, int64_t nowMs);
    // The page's current zoom (as doMoveCenter reports it).
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // The page was reloaded: the next position moves the arrow whatever it is.
    void forget();

  private:
    std::optional<MapPoint> shown_;
    int64_t lastMoveMs_ = std::numeric_limits<int64_t>::min() / 2;
    double zoom_ = kInitialPageZoom;
};

}  // namespace dl
