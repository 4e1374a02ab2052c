/*
 * Answers the map's questions from the playback session. Markers are computed by rebuildMarkers
 * and cached; the route and the position with its heading are worked out on each call from the
 * loaded drives or logs; a click on the map becomes a jump of the play clock.
 */
#include "gui/ViewerMapHost.h"

#include "gui/PlaybackSession.h"
#include "mapcore/DriveMapLog.h"

namespace dl {

void ViewerMapHost::rebuildMarkers() {
    LoadedDrives& drives = session_.drives();
    const LoadedKind kind = drives.loadedKind();
    // For kinds without drives the cache becomes empty; it stays as it is until the next rebuild.
    markers_ = holdsDrives(kind) ? DriveMarkers(drives, kind) : std::vector<CInfoMapObject>{};
}

std::vector<MapPoint> ViewerMapHost::BuildCurrentRoute() {
    LoadedDrives& drives = session_.drives();
    // Logs give one route over every loaded log, not the route of one entry.
    if (drives.loadedKind() == LoadedKind::Log) {
        std::vector<const CInfoLogFile*> logs;
        for (const auto& log : session_.flows().logs())
            logs.push_back(log.get());
        return LogRoute(logs);
    }
    const CDriveRecInfo* drive = drives.currentDrive();
    if (!drive) return {};
    return DriveRoute(*drive, drives.currentDriveIndex());
}

int ViewerMapHost::CurrentEntryIndex() const {
    return session_.drives().currentDriveIndex();
}

MapPoint ViewerMapHost::GetGpsPosition() const {
    const PlayMapPoint point = session_.clock().GetGpsPosition();
    MapPoint shown{point.entry, point.record, point.latitude, point.longitude, point.kind, {}};
    // A negative entry means no position: it is returned as is, without a heading.
    if (shown.entry < 0) return shown;
    // Where the car heads: a log record's course over ground, else from the frames.
    if (session_.drives().loadedKind() == LoadedKind::Log) {
        ViewerSession& core = session_.core();
        // Only a valid record gives a heading; otherwise headingDeg keeps its empty start value.
        if (const LogRecord* record = core.logRecord(core.currentLogRecord());
            record && record->valid)
            shown.headingDeg = record->course;
    } else if (const CDriveRecInfo* drive = session_.drives().currentDrive()) {
        // For drives the heading comes from the drive's frames through DriveHeading.
        shown.headingDeg = DriveHeading(*drive);
    }
    return shown;
}

void ViewerMapHost::GotoVideo(int entry, int record) {
    session_.clock().GotoVideo(entry, record);
}

bool ViewerMapHost::Loading() const {
    return session_.core().loading();
}

}  // namespace dl
