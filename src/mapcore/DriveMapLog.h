#pragma once
// The loaded drives as the map reads them. A drive's frames are its log records: a frame's
// kind is its frame type (1 JPEG picture and 2 key frame advance the route), its fix the
// frame's GPS block. An event drive is one slot with the key channel's first file, so a
// record index is a frame index of that file; a normal drive has the channel slots 0..2
// with their files, as the map's packed indexes expect.

#include <memory>
#include <optional>
#include <vector>

#include "app/LoadedKind.h"
#include "mapcore/MapPoint.h"

namespace dl {

class CDriveRecInfo;
class CInfoLogFile;
class LoadedDrives;

class DriveEntryLog : public EntryLog {
  public:
    explicit DriveEntryLog(const CDriveRecInfo& drive);

    int slotCount() const override;
    int fileCount(int slot) const override;
    int recordCount(int slot, int file) const override;
    RouteRecord record(int slot, int file, int index) const override;

  private:
    const CDriveRecInfo& drive_;
};

// One marker per loaded drive (at most 100, by the marker slot rule): normal markers when
// normal recordings are loaded, else event markers.
std::vector<CInfoMapObject> DriveMarkers(LoadedDrives& drives, LoadedKind loadedKind);
// The route of a drive: event drives one point per second, normal drives thinned by their
// span in whole minutes.
std::vector<MapPoint> DriveRoute(const CDriveRecInfo& drive, int driveIndex);

// Where the car heads at the key camera's current frame: from the last earlier frame a few
// metres away (from the frame to the next such one at the drive's beginning); none when the
// frames carry no such positions.
std::optional<double> DriveHeading(const CDriveRecInfo& drive);

// The route of loaded logs: their records with a fix, thinned as a normal entry's route by
// the logs' span; a point's entry is its record's position counted across the logs (where
// a click on it goes).
std::vector<MapPoint> LogRoute(const std::vector<const CInfoLogFile*>& logs);

}  // namespace dl
