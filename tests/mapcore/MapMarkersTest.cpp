/*
 * Checks how log entries become map markers and thinned route points. BuildEventMarkers asks a
 * factory for a marker per slot and gives 100 markers for both 100 and 250 entries.
 * EventEntryMarker and NormalEntryMarker take the first record that has a valid position.
 * ThinEventRoute and ThinNormalRoute keep one record per step of a time grid. MapPoint holds the
 * entry, the record, latitude, longitude and the point kind; normal entries pack two indexes into
 * each int as high * 65536 + low.
 */
#include "mapcore/MapMarkers.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

// Builds a record of the given kind with a valid position at the given latitude; its longitude is
// always 136.0, which the expected MapPoints repeat.
RouteRecord fix(int64_t timeMs, double latitude, int kind = 2) {
    return {timeMs, kind, true, latitude, 136.0};
}
// Builds a record whose position flag is false, so marker and route code must pass over it.
RouteRecord noFix(int64_t timeMs, int kind = 2) {
    return {timeMs, kind, false, 0.0, 0.0};
}

// A marker that remembers which row it was made for.
CInfoMapObject rowMarker(int row) {
    return {1, MapPoint{row, 0, 35.0, 136.0, kMapPointEvent}};
}

TEST(EventMarkers, HundredEntriesGiveOneMarkerEach) {
    // With exactly 100 entries each row gets a slot of its own, so slot n holds row n.
    auto markers = BuildEventMarkers(100, rowMarker);
    ASSERT_EQ(markers.size(), 100u);
    for (int slot = 0; slot < 100; ++slot)
        EXPECT_EQ(markers[slot].point->entry, slot);
}

TEST(EventMarkers, TwoHundredFiftyEntriesKeepTheLastEntryOfEachSlot) {
    int made = 0;
    // Counts factory calls, which shows that rows losing their slot are never built.
    auto markers = BuildEventMarkers(250, [&](int row) {
        ++made;
        return rowMarker(row);
    });
    ASSERT_EQ(markers.size(), 100u);
    EXPECT_EQ(made, 100);
    // With 250 rows over 100 slots, the expected rows 2, 5 and 249 for slots 0, 1 and 99 are the
    // last row falling in each slot.
    EXPECT_EQ(markers[0].point->entry, 2);
    EXPECT_EQ(markers[1].point->entry, 5);
    EXPECT_EQ(markers[99].point->entry, 249);
    for (int slot = 1; slot < 100; ++slot)
        EXPECT_GT(markers[slot].point->entry, markers[slot - 1].point->entry);
}

TEST(EventMarkers, EmptyListGivesNone) {
    EXPECT_TRUE(BuildEventMarkers(0, rowMarker).empty());
}

TEST(EventMarkers, EventMarkerIsTheFirstValidFix) {
    // The first two records have no position, so record 2 (latitude 35.5) is taken, not the later
    // one at 36.0.
    auto log = VectorEntryLog::eventLog({noFix(0), noFix(1000), fix(2000, 35.5), fix(3000, 36.0)});
    CInfoMapObject marker = EventEntryMarker(7, log);
    ASSERT_EQ(marker.count, 1);
    EXPECT_EQ(*marker.point, (MapPoint{7, 2, 35.5, 136.0, kMapPointEvent}));
}

TEST(EventMarkers, EntryWithoutFixHasCountZero) {
    // With no valid record the marker has count 0 and no point, and the route is empty as well.
    auto log = VectorEntryLog::eventLog({noFix(0), noFix(1000)});
    CInfoMapObject marker = EventEntryMarker(0, log);
    EXPECT_EQ(marker.count, 0);
    EXPECT_FALSE(marker.point);
    EXPECT_TRUE(ThinEventRoute(0, log).empty());
}

TEST(EventMarkers, NormalMarkerPacksRowSlotFileAndRecord) {
    // Outer groups are slots of files of records: slot 1 holds two files, and record 2 of its file
    // 1 is the first with a position.
    VectorEntryLog log({{{noFix(0)}}, {{noFix(0)}, {noFix(0), noFix(1), fix(2, 37.0, 1)}}, {}});
    CInfoMapObject marker = NormalEntryMarker(3, log);
    ASSERT_EQ(marker.count, 1);
    // Row 3 and slot 1 pack to 3 * 65536 + 1 = 196609; file 1 and record 2 pack to 65538. The
    // record's kind 1 does not change the marker kind.
    EXPECT_EQ(*marker.point,
              (MapPoint{3 * 65536 + 1, 1 * 65536 + 2, 37.0, 136.0, kMapPointNormal}));
}

TEST(Route, EventRouteTakesOnePointPerSecondOnTheGrid) {
    // Records every 400 ms; kind 3 records never advance the grid.
    VectorEntryLog::File records;
    // Latitudes 35 to 44 make each point traceable, and record 5 alone gets kind 3.
    for (int i = 0; i < 10; ++i)
        records.push_back(fix(10'000 + i * 400, 35.0 + i, i == 5 ? 3 : 2));
    auto route = ThinEventRoute(4, VectorEntryLog::eventLog(records));
    // Grid 10000, 11000, 12000, 13000: records 0 (10000), 3 (11200), 6 (12400; 5 is kind 3
    // at 12000), 8 (13200).
    ASSERT_EQ(route.size(), 4u);
    std::vector<int> indexes;
    for (const MapPoint& point : route) {
        indexes.push_back(point.record);
        EXPECT_EQ(point.entry, 4);
        EXPECT_EQ(point.kind, kMapPointEvent);
    }
    EXPECT_EQ(indexes, (std::vector<int>{0, 3, 6, 8}));
}

TEST(Route, GridAdvancesByExactlyOneStepAfterAGap) {
    auto log = VectorEntryLog::eventLog({fix(0, 1), fix(5000, 2), fix(5100, 3), fix(5200, 4)});
    // After the gap the threshold is 1000, then 2000, 3000: every record passes.
    EXPECT_EQ(ThinEventRoute(0, log).size(), 4u);
}

TEST(Route, RecordWithoutFixAdvancesTheGridButIsNoPoint) {
    // The record at 1000 has no position but uses up the 1000 mark, so 1500 is below the next mark
    // of 2000; only records 0 and 3 become points.
    auto log = VectorEntryLog::eventLog({fix(0, 1), noFix(1000), fix(1500, 3), fix(2000, 4)});
    auto route = ThinEventRoute(0, log);
    ASSERT_EQ(route.size(), 2u);
    EXPECT_EQ(route[0].record, 0);
    EXPECT_EQ(route[1].record, 3);
}

TEST(Route, NormalRouteUsesTheSpanStepAndPackedIndexes) {
    // A 2-minute entry: step 2 × 1000 + 5000 = 7000 ms.
    VectorEntryLog::File first, second;
    for (int i = 0; i < 10; ++i)
        first.push_back(fix(i * 1000, 30.0 + i, 1));
    for (int i = 0; i < 10; ++i)
        second.push_back(fix(10'000 + i * 1000, 40.0 + i, 1));
    VectorEntryLog log({{first, second}, {}, {}});
    // 150000 ms is 2 whole minutes, giving the 7000 ms step. The two files form one run of times 0
    // to 19000, so record 4 of file 1, at 14000, meets the third mark.
    auto route = ThinNormalRoute(2, log, wholeMinutesBetween(0, 150'000));
    // Thresholds 0, 7000, 14000: record 0 of file 0, record 7 of file 0, record 4 of file 1.
    ASSERT_EQ(route.size(), 3u);
    // The first point packs row 2 and slot 0 into its entry.
    EXPECT_EQ(route[0], (MapPoint{2 * 65536, 0, 30.0, 136.0, kMapPointNormal}));
    EXPECT_EQ(route[1].record, 7);
    EXPECT_EQ(route[2].record, 1 * 65536 + 4);
}

TEST(Route, SpanBeforeItsStartCountsAsZeroMinutes) {
    // An end before the start gives 0 rather than a negative count, and 119999 ms truncates to 1
    // minute.
    EXPECT_EQ(wholeMinutesBetween(20'000, 5'000), 0);
    EXPECT_EQ(wholeMinutesBetween(0, 119'999), 1);
}

}  // namespace
}  // namespace dl
