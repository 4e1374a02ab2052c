/*
 * Builds map markers and thinned routes from any EntryLog. walkRecords visits records in slot,
 * file, record order. firstFixMarker stops at the first fix that gives a point, and thinRoute
 * keeps records on a time grid. The point makers set the indexes: event points carry row and
 * record index, normal points pack row with slot and file with record index. BuildEventMarkers
 * caps the marker list at kMaxEventMarkers by spreading rows over slots.
 */
#include "mapcore/MapMarkers.h"

#include <optional>

namespace dl {

namespace {

constexpr int64_t kEventRouteStepMs = 1000;

struct RecordPlace {
    int slot = 0;
    int file = 0;
    int index = 0;
};

using RecordVisitor = std::function<bool(const RecordPlace&, const RouteRecord&)>;

// Visits every record of the log in slot, file, record order until visit returns false.
void walkRecords(const EntryLog& log, const RecordVisitor& visit) {
    for (int slot = 0; slot < log.slotCount(); ++slot)
        for (int file = 0; file < log.fileCount(slot); ++file)
            for (int index = 0; index < log.recordCount(slot, file); ++index)
                if (!visit({slot, file, index}, log.record(slot, file, index))) return;
}

bool packable(int row, const RecordPlace& place) {
    // If kPackedIndexLimit were 1000, row 3, slot 1, file 2 and index 45 would pack to 3001 and
    // 2045; these bounds reject places whose parts do not fit.
    return row >= 0 && row < kPackedIndexLimit / 2 && place.file < kPackedIndexLimit / 2 &&
           place.index < kPackedIndexLimit;
}

// Packs the place of a normal-list record; nullopt when an index does not fit.
std::optional<MapPoint> normalPoint(int row, const RecordPlace& place, const RouteRecord& record) {
    if (!packable(row, place)) return std::nullopt;
    return MapPoint{row * kPackedIndexLimit + place.slot,
                    place.file * kPackedIndexLimit + place.index, record.latitude, record.longitude,
                    kMapPointNormal};
}

std::optional<MapPoint> eventPoint(int row, const RecordPlace& place, const RouteRecord& record) {
    // Event points drop slot and file: the record index alone names the record in the one-file
    // event log.
    return MapPoint{row, place.index, record.latitude, record.longitude, kMapPointEvent};
}

using PointMaker =
    std::function<std::optional<MapPoint>(int, const RecordPlace&, const RouteRecord&)>;

CInfoMapObject firstFixMarker(int row, const EntryLog& log, const PointMaker& makePoint) {
    CInfoMapObject marker;
    walkRecords(log, [&](const RecordPlace& place, const RouteRecord& record) {
        if (!record.valid) return true;
        marker.point = makePoint(row, place, record);
        // Returning false ends the walk at the first fix that gives a point; a fix that does not
        // pack lets it go on.
        return !marker.point;
    });
    // A count of 0 and no point when no record gave a point.
    marker.count = marker.point ? 1 : 0;
    return marker;
}

std::vector<MapPoint> thinRoute(int row, const EntryLog& log, int64_t stepMs,
                                const PointMaker& makePoint) {
    std::vector<MapPoint> points;
    std::optional<int64_t> thresholdMs;
    walkRecords(log, [&](const RecordPlace& place, const RouteRecord& record) {
        // The grid is anchored at the first record's time, whatever its kind and whether it has a
        // fix.
        if (!thresholdMs) thresholdMs = record.timeMs;
        // Only kinds 1 and 2 advance the grid, and one without a fix still advances it but adds no
        // point. With a 1000 ms step from 0, kind-2 records at 0, 400 and 1000 give points at 0
        // and 1000.
        bool onGrid = record.timeMs >= *thresholdMs && (record.kind == 1 || record.kind == 2);
        if (!onGrid) return true;
        *thresholdMs += stepMs;
        if (record.valid)
            if (auto point = makePoint(row, place, record)) points.push_back(*point);
        return true;
    });
    return points;
}

}  // namespace

int markerSlotOf(int entry, int entryCount) {
    if (entryCount <= kMaxEventMarkers) return entry;
    // Past the cap, rows spread linearly and several share a slot. With 250 entries and a cap of
    // 100, row 249 gives 249 * 99 / 249 = 99 and row 1 gives 0. The 64-bit product keeps the
    // multiplication from overflowing int.
    return static_cast<int>(static_cast<int64_t>(entry) * (kMaxEventMarkers - 1) /
                            (entryCount - 1));
}

std::vector<CInfoMapObject> BuildEventMarkers(
    int entryCount, const std::function<CInfoMapObject(int row)>& markerOf) {
    if (entryCount <= 0) return {};
    int slotCount = entryCount <= kMaxEventMarkers ? entryCount : kMaxEventMarkers;
    std::vector<int> rowOfSlot(slotCount, -1);
    for (int row = 0; row < entryCount; ++row)
        rowOfSlot[markerSlotOf(row, entryCount)] = row;
    std::vector<CInfoMapObject> markers(slotCount);
    for (int slot = 0; slot < slotCount; ++slot)
        if (rowOfSlot[slot] >= 0) markers[slot] = markerOf(rowOfSlot[slot]);
    return markers;
}

CInfoMapObject EventEntryMarker(int row, const EntryLog& log) {
    return firstFixMarker(row, log, eventPoint);
}

CInfoMapObject NormalEntryMarker(int row, const EntryLog& log) {
    return firstFixMarker(row, log, normalPoint);
}

std::vector<MapPoint> ThinEventRoute(int entryIndex, const EntryLog& log) {
    return thinRoute(entryIndex, log, kEventRouteStepMs, eventPoint);
}

std::vector<MapPoint> ThinNormalRoute(int row, const EntryLog& log, int64_t spanMinutes) {
    // A negative span counts as zero, so the step is at least kNormalRouteExtraMs.
    int64_t stepMs = (spanMinutes > 0 ? spanMinutes : 0) * 1000 + kNormalRouteExtraMs;
    return thinRoute(row, log, stepMs, normalPoint);
}

int64_t wholeMinutesBetween(int64_t startMs, int64_t endMs) {
    // An end at or before the start gives 0; otherwise it truncates, so 119999 ms gives 1.
    return endMs > startMs ? (endMs - startMs) / 60000 : 0;
}

}  // namespace dl
