#include "gui/ViewerMapHost.h"

#include "gui/PlaybackSession.h"
#include "mapcore/DriveMapLog.h"

namespace dl {

void ViewerMapHost::rebuildMarkers() {
    LoadedDrives& drives = session_.drives();
    const LoadedKind kind = drives.loadedKind();
    markers_ = holdsDrives(kind) ? DriveMarkers(drives, kind) : std::vector<CInfoMapObject>{};
}

std::vector<MapPoint> ViewerMapHost::BuildCurrentRoute() {
    LoadedDrives& drives = session_.drives();
    const CDriveRecInfo* drive = drives.currentDrive();
    if (!drive) return {};
    return DriveRoute(*drive, drives.currentDriveIndex());
}

int ViewerMapHost::CurrentEntryIndex() const {
    return session_.drives().currentDriveIndex();
}

MapPoint ViewerMapHost::GetGpsPosition() const {
    const PlayMapPoint point = session_.clock().GetGpsPosition();
    return {point.entry, point.record, point.latitude, point.longitude, point.kind};
}

void ViewerMapHost::GotoVideo(int entry, int record) {
    session_.clock().GotoVideo(entry, record);
}

bool ViewerMapHost::Loading() const {
    return session_.core().loading();
}

}  // namespace dl
