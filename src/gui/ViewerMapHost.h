#pragma once
// The map synchroniser's view of the viewer: the markers of the loaded drives, the route of
// the current one, the play clock's position, and jumps of the player to a clicked point.

#include <vector>

#include "mapcore/MapHost.h"

namespace dl {

class PlaybackSession;

class ViewerMapHost : public MapHost {
  public:
    explicit ViewerMapHost(PlaybackSession& session) : session_(session) {}

    // The markers of what was just loaded (one per drive; none for memos and logs).
    void rebuildMarkers();

    const std::vector<CInfoMapObject>& MapMarkers() const override { return markers_; }
    std::vector<MapPoint> BuildCurrentRoute() override;
    int CurrentEntryIndex() const override;
    MapPoint GetGpsPosition() const override;
    void GotoVideo(int entry, int record) override;
    bool Loading() const override;

  private:
    PlaybackSession& session_;
    std::vector<CInfoMapObject> markers_;
};

}  // namespace dl
