#pragma once
// What the map shows of the catalogue: one event marker per entry (at most 100) and the
// route of the current entry, thinned in time. Plain data in, plain data out.

#include <cstdint>
#include <functional>
#include <vector>

#include "mapcore/MapPoint.h"

namespace dl {

inline constexpr int kMaxEventMarkers = 100;
// Normal-list points pack two indexes into one int: high × 65536 + low.
inline constexpr int kPackedIndexLimit = 65536;

// The slot that entry (0-based) of entryCount goes to: the entry itself up to 100
// entries, else floor(entry × 99 / (entryCount − 1)).
int markerSlotOf(int entry, int entryCount);

// The markers of a list of entryCount entries: markerOf(row) is called only for the rows
// that end up in a slot (with more than 100 entries the last row mapped to a slot wins).
std::vector<CInfoMapObject> BuildEventMarkers(
    int entryCount, const std::function<CInfoMapObject(int row)>& markerOf);

// The marker of an event entry: its first record with a valid fix, {row, record, kind 2}.
CInfoMapObject EventEntryMarker(int row, const EntryLog& log);
// The marker of a normal entry: the first valid fix over slots, files and records, kind 1,
// entry = row × 65536 + slot, record = file × 65536 + record.
CInfoMapObject NormalEntryMarker(int row, const EntryLog& log);

// Route of an event entry: at most one point per second, on a one-second grid from the
// first record; only records of kind 1 or 2 advance the grid, only valid fixes are points.
std::vector<MapPoint> ThinEventRoute(int entryIndex, const EntryLog& log);
inline constexpr int64_t kNormalRouteExtraMs = 5000;
// Route of a normal entry: the same walk with a step of spanMinutes × 1000 + 5000 ms,
// kind 1 and packed indexes.
std::vector<MapPoint> ThinNormalRoute(int row, const EntryLog& log, int64_t spanMinutes);

// Whole minutes from startMs to endMs; 0 when the end lies before the start.
int64_t wholeMinutesBetween(int64_t startMs, int64_t endMs);

}  // namespace dl
