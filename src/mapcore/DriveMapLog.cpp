/*
 * Adapts a loaded drive recording to the EntryLog interface that the marker and route builders of
 * MapMarkers walk, and wraps those builders for the loaded drives. DriveEntryLog maps slots to
 * channels: a normal drive shows each channel as a slot, any other kind shows one slot backed by
 * the key channel's first file. DriveMarkers and DriveRoute pick the normal or event builders.
 * DriveHeading searches the key channel's frames around the current one, and LogRoute thins
 * info-log records directly. DriveEntryLog holds only a reference, so the drive must outlive it.
 */
#include "mapcore/DriveMapLog.h"

#include <algorithm>
#include <cstdint>

#include "formats/CInfoLogFile.h"
#include "formats/RecorderTime.h"
#include "mapcore/MapArrowFollow.h"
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
    // A non-normal drive shows one file at most, and file 0 is read from the key channel's first
    // file.
    return drive_.channel(drive_.keyChannel()).fileCount() > 0 ? 1 : 0;
}

int DriveEntryLog::recordCount(int slot, int file) const {
    // For a non-normal drive the slot is ignored and the key channel is read.
    const int channel = isNormal(drive_) ? slot : drive_.keyChannel();
    return drive_.channel(channel).file(file).frameCount();
}

RouteRecord DriveEntryLog::record(int slot, int file, int index) const {
    const int channel = isNormal(drive_) ? slot : drive_.keyChannel();
    // at() throws when index lies outside the file's frames.
    const FRAMEINFOVIDEO& frame = drive_.channel(channel).file(file).frames().at(size_t(index));
    return {TimeToMillis(frame.time), frame.frameType, frame.gpsValid != 0, frameLatitude(frame),
            frameLongitude(frame)};
}

std::vector<CInfoMapObject> DriveMarkers(LoadedDrives& drives, LoadedKind loadedKind) {
    const int count = int(drives.drives().size());
    // BuildEventMarkers calls this only for rows that land in a marker slot; each call wraps that
    // row's drive in a fresh DriveEntryLog.
    return BuildEventMarkers(count, [&](int row) {
        DriveEntryLog log(*drives.drive(row));
        return loadedKind == LoadedKind::Normal ? NormalEntryMarker(row, log)
                                                : EventEntryMarker(row, log);
    });
}

std::vector<MapPoint> DriveRoute(const CDriveRecInfo& drive, int driveIndex) {
    DriveEntryLog log(drive);
    if (!isNormal(drive)) return ThinEventRoute(driveIndex, log);
    // A normal route's step grows with the drive's span: a 90-minute drive steps 90 s plus
    // kNormalRouteExtraMs.
    return ThinNormalRoute(driveIndex, log, wholeMinutesBetween(drive.beginMs(), drive.endMs()));
}

std::optional<double> DriveHeading(const CDriveRecInfo& drive) {
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    const FRAMEINFOVIDEO* current = key.currentFrame();
    // No heading when the current frame has no fix or no file is current.
    if (!current || !current->gpsValid || key.currentFile() < 0) return std::nullopt;
    const double latitude = frameLatitude(*current), longitude = frameLongitude(*current);
    // Back through the earlier frames, then (at the beginning) forward.
    int file = key.currentFile(), index = key.currentFrameIndex();
    for (int f = file; f >= 0; --f) {
        const std::vector<FRAMEINFOVIDEO>& frames = key.file(f).frames();
        // In the current file the search starts just before the current frame, with the index
        // clamped to the frame count; in earlier files it starts at the last frame. The first fix
        // at least headingBetween's default 2 m away gives the bearing from there to the current
        // position.
        for (int i = f == file ? std::min(index, int(frames.size())) - 1 : int(frames.size()) - 1;
             i >= 0; --i) {
            const FRAMEINFOVIDEO& earlier = frames[size_t(i)];
            if (!earlier.gpsValid) continue;
            if (auto heading = headingBetween(frameLatitude(earlier), frameLongitude(earlier),
                                              latitude, longitude))
                return heading;
        }
    }
    // Reached only when no earlier fix lay far enough away; the bearing then runs from the current
    // position to the first later fix far enough away.
    for (int f = file; f < key.fileCount(); ++f) {
        const std::vector<FRAMEINFOVIDEO>& frames = key.file(f).frames();
        for (size_t i = f == file ? size_t(index) + 1 : 0; i < frames.size(); ++i) {
            if (!frames[i].gpsValid) continue;
            if (auto heading = headingBetween(latitude, longitude, frameLatitude(frames[i]),
                                              frameLongitude(frames[i])))
                return heading;
        }
    }
    return std::nullopt;
}

std::vector<MapPoint> LogRoute(const std::vector<const CInfoLogFile*>& logs) {
    int64_t firstMs = 0, lastMs = 0;
    bool any = false;
    for (const CInfoLogFile* log : logs)
        for (const LogRecord& record : log->records()) {
            // The first pass takes the span across all logs in any order, including records
            // without a fix.
            if (!any || record.time < firstMs) firstMs = record.time;
            if (!any || record.time > lastMs) lastMs = record.time;
            any = true;
        }
    std::vector<MapPoint> route;
    if (!any) return route;
    // The same step rule as ThinNormalRoute: logs spanning 30 minutes step 30 s plus
    // kNormalRouteExtraMs.
    const int64_t stepMs = wholeMinutesBetween(firstMs, lastMs) * 1000 + kNormalRouteExtraMs;
    int index = 0;
    // INT64_MIN lets the first valid record through.
    int64_t nextMs = INT64_MIN;
    for (const CInfoLogFile* log : logs)
        for (const LogRecord& record : log->records()) {
            if (record.valid && record.time >= nextMs) {
                route.push_back(
                    {index, 0, record.latitude, record.longitude, kMapPointNormal, std::nullopt});
                nextMs = record.time + stepMs;
            }
            // The index counts every record, with or without a fix, across the logs in the order
            // given, so each point names its record's overall position.
            ++index;
        }
    return route;
}

}  // namespace dl
