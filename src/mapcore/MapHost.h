#pragma once
// What the map synchroniser needs from the rest of the viewer: the catalogue's markers
// and route, and the player's position and jumps. The main window implements it over the
// catalogue and the play clock.

#include <vector>

#include "mapcore/MapPoint.h"

namespace dl {

class MapHost {
  public:
    virtual ~MapHost() = default;

    // The event markers of the loaded list, in list order (see BuildEventMarkers).
    virtual const std::vector<CInfoMapObject>& MapMarkers() const = 0;
    // Rebuilds the current entry's route from its log (ThinEventRoute/ThinNormalRoute)
    // and returns it; empty without a current entry or without a fix.
    virtual std::vector<MapPoint> BuildCurrentRoute() = 0;
    // Index of the current entry in its list, or -1.
    virtual int CurrentEntryIndex() const = 0;
    // The player's position: {0, 0, latitude, longitude, kind 2} when the current record
    // has a valid fix, else {-1, -1, 0, 0, kind 0}.
    virtual MapPoint GetGpsPosition() const = 0;
    // Shows entry at record (packed for normal-list points, passed through unchanged).
    virtual void GotoVideo(int entry, int record) = 0;
    // Whether a load runs: its workers are filling the drives, which no jump may touch.
    virtual bool Loading() const = 0;
};

}  // namespace dl
