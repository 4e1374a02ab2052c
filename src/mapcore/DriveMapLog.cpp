#include "mapcore/DriveMapLog.h"

#include "formats/RecorderTime.h"
#include "mapcore/MapMarkers.h"
#include "playback/LoadedDrives.h"

namespace dl {

namespace {

bool isNormal(const CDriveRecInfo& drive) {
    return drive.driveKind() == RecordingKind::Normal;
}

}  // namespace

DriveEntryLog::DriveEntryLog(const CDriveRecInfo& drive) : drive_(drive) {}

int DriveEntryLog::slotCount() const {
    return isNormal(drive_) ? CDriveRecInfo::kChannels : 1;
}

int DriveEntryLog::fileCount(int slot) const {
    if (isNormal(drive_)) return drive_.channel(slot).fileCount();
    return drive_.channel(drive_.keyChannel()).fileCount() > 0 ? 1 : 0;
}

int DriveEntryLog::recordCount(int slot, int file) const {
    const int channel = isNormal(drive_) ? slot : drive_.keyChannel();
    return drive_.channel(channel).file(file).frameCount();
}

RouteRecord DriveEntryLog::record(int slot, int file, int index) const {
    const int channel = isNormal(drive_) ? slot : drive_.keyChannel();
    const FRAMEINFOVIDEO& frame = drive_.channel(channel).file(file).frames().at(size_t(index));
    return {TimeToMillis(frame.time), frame.frameType, frame.gpsValid != 0, frameLatitude(frame),
            frameLongitude(frame)};
}

std::vector<CInfoMapObject> DriveMarkers(LoadedDrives& drives, LoadedKind loadedKind) {
    const int count = int(drives.drives().size());
    return BuildEventMarkers(count, [&](int row) {
        DriveEntryLog log(*drives.drive(row));
        return loadedKind == LoadedKind::Normal ? NormalEntryMarker(row, log)
                                                : EventEntryMarker(row, log);
    });
}

std::vector<MapPoint> DriveRoute(const CDriveRecInfo& drive, int driveIndex) {
    DriveEntryLog log(drive);
    if (!isNormal(drive)) return ThinEventRoute(driveIndex, log);
    return ThinNormalRoute(driveIndex, log, wholeMinutesBetween(drive.beginMs(), drive.endMs()));
}

}  // namespace dl
