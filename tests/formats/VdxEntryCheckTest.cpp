// The checks every index entry passes, the frame filter and the entry conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PairFixture.h"
#include "formats/CInfoVdxFile.h"
#include "platform/Trace.h"

namespace dl {
namespace {

using samplecard::VideoIndexEntry;
using Entries = std::vector<VideoIndexEntry>;

// One row changes the entries of a five-frame pair, lists which original entries must still load,
// and gives the trace message expected, or "".
struct EntryCheckCase {
    const char* name;
    std::function<void(Entries&)> change;
    std::vector<int> kept;  // original positions of the frames that load
    const char* trace;
};

void PrintTo(const EntryCheckCase& row, std::ostream* out) {
    *out << row.name;
}

class VdxEntryCheck : public ::testing::TestWithParam<EntryCheckCase> {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::TempDir dir_;
};

// The entries are changed and the index rewritten, then loaded through the index. Each loaded
// frame is mapped back to its original position by matching its time. The expected trace must
// appear, and none of the other two offset or size messages may appear.
TEST_P(VdxEntryCheck, DropsBadEntriesSingly) {
    const EntryCheckCase& row = GetParam();
    test::VideoFixture fixture = test::videoFixture(5);
    fixture.write(dir_.path());
    Entries original = fixture.pair.entries;
    row.change(fixture.pair.entries);
    fixture.rewriteIndex();
    TraceCapture trace;
    CInfoVdxFile file;
    ASSERT_TRUE(file.Load(fixture.indexPath, 0));
    std::vector<int> kept;
    for (const FRAMEINFOVIDEO& frame : file.frames())
        for (size_t i = 0; i < original.size(); ++i)
            if (frame.time == original[i].frame.time) kept.push_back(int(i));
    EXPECT_EQ(kept, row.kept);
    // An empty trace string means the row expects no particular message.
    if (*row.trace) {
        EXPECT_TRUE(trace.contains(row.trace));
    }
    for (const char* text : {"invalid offset1", "invalid offset2", "invalid enc stream size"})
        if (std::string(row.trace) != text) {
            EXPECT_FALSE(trace.contains(text)) << text;
        }
}

// Each bad entry is dropped on its own, with later entries still loading. Offsets must not fall
// before the previous kept entry's end. A jump of more than 500000 bytes is dropped, while exactly
// 500000 is kept. Sizes up to 500000 are accepted. Another magic, a date or time field out of
// range, or frame type 0 or 4 drop the entry with no trace message.
const EntryCheckCase kEntryCheckCases[] = {
    {"AllGood", [](Entries&) {}, {0, 1, 2, 3, 4}, ""},
    {"OffsetBeforePreviousEnd",
     [](Entries& e) { e[2].offset = e[1].offset + 1; },
     {0, 1, 3, 4},
     "invalid offset1"},
    {"NextEntryCheckedAgainstTheSameEnd",
     [](Entries& e) {
         // Entry 2 is dropped, so entry 3 is checked against entry 1's end, the same end as
         // before. Sharing entry 2's offset, it is dropped too.
         e[2].offset = e[1].offset + 1;
         e[3].offset = e[2].offset;
     },
     {0, 1, 4},
     "invalid offset1"},
    {"OffsetJumpAbove500000",
     [](Entries& e) { e[2].offset = e[1].offset + 500001; },
     {0, 1, 3, 4},
     "invalid offset2"},
    {"OffsetJumpOf500000",
     [](Entries& e) { e[4].offset = e[3].offset + 500000; },
     {0, 1, 2, 3, 4},
     ""},
    {"Size500000Accepted", [](Entries& e) { e[4].size = 500000; }, {0, 1, 2, 3, 4}, ""},
    {"Size500001Dropped",
     [](Entries& e) { e[4].size = 500001; },
     {0, 1, 2, 3},
     "invalid enc stream size"},
    {"OtherVersionMagic",
     [](Entries& e) { e[1].magic = samplecard::kEntryMagicV2; },
     {0, 2, 3, 4},
     ""},
    {"Month0", [](Entries& e) { e[1].frame.time.wMonth = 0; }, {0, 2, 3, 4}, ""},
    {"Month13", [](Entries& e) { e[1].frame.time.wMonth = 13; }, {0, 2, 3, 4}, ""},
    {"Day0", [](Entries& e) { e[1].frame.time.wDay = 0; }, {0, 2, 3, 4}, ""},
    {"Day32", [](Entries& e) { e[1].frame.time.wDay = 32; }, {0, 2, 3, 4}, ""},
    {"Hour24", [](Entries& e) { e[1].frame.time.wHour = 24; }, {0, 2, 3, 4}, ""},
    {"Minute60", [](Entries& e) { e[1].frame.time.wMinute = 60; }, {0, 2, 3, 4}, ""},
    {"Second60", [](Entries& e) { e[1].frame.time.wSecond = 60; }, {0, 2, 3, 4}, ""},
    {"Milliseconds1000",
     [](Entries& e) { e[1].frame.time.wMilliseconds = 1000; },
     {0, 2, 3, 4},
     ""},
    {"FrameType0", [](Entries& e) { e[1].frame.frameType = 0; }, {0, 2, 3, 4}, ""},
    {"FrameType4", [](Entries& e) { e[1].frame.frameType = 4; }, {0, 2, 3, 4}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, VdxEntryCheck, ::testing::ValuesIn(kEntryCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FilterCase {
    int frameFilter;
    int frameCount;
};

void PrintTo(const FilterCase& row, std::ostream* out) {
    *out << row.frameFilter;
}

class VdxFrameFilter : public ::testing::TestWithParam<FilterCase> {};

// Filters below 1000 keep all 7 frames. From 1000 up, only the three type-2 frames are kept. The
// load runs first through the index, then through a data scan.
TEST_P(VdxFrameFilter, KeepsOnlyStandAloneFramesFrom1000) {
    test::setTimeZone("Asia/Seoul");
    test::TempDir dir;
    test::VideoFixture fixture = test::videoFixture(7);  // types 2 3 3 2 3 3 2
    fixture.write(dir.path());
    for (bool scan : {false, true}) {
        // Removing the index on the second pass forces the scan.
        if (scan) std::filesystem::remove(fixture.indexPath);
        CInfoVdxFile file;
        ASSERT_TRUE(file.Load(fixture.dataPath, GetParam().frameFilter));
        // The scan never lists the last record.
        EXPECT_EQ(file.frameCount(), GetParam().frameCount - (scan ? 1 : 0)) << scan;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VdxFrameFilter,
                         ::testing::Values(FilterCase{0, 7}, FilterCase{999, 7},
                                           FilterCase{1000, 3}, FilterCase{5000, 3}));

class VdxConversion : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }

    // Writes a two-frame pair and changes only the first entry. It loads through the index with
    // the given `mapType` and returns the first converted frame, or a zeroed one if nothing
    // loaded.
    FRAMEINFOVIDEO loadFirst(std::function<void(VideoIndexEntry&)> change, int mapType = 0) {
        test::VideoFixture fixture = test::videoFixture(2);
        fixture.write(dir_.path());
        change(fixture.pair.entries[0]);
        fixture.rewriteIndex();
        CInfoVdxFile file;
        EXPECT_TRUE(file.Load(fixture.indexPath, 0, mapType));
        EXPECT_EQ(file.frameCount(), 2);
        return file.frameCount() ? *file.GetFrame(0) : FRAMEINFOVIDEO{};
    }
    test::TempDir dir_;
};

// Longitude -12658.5 converts as W, 126°, 58′, and 0.5 minute × 60 = 30 seconds. Latitude
// -3512.34567 gives S, 35°, 12′, with the rest of the minute checked as 20.742 seconds.
TEST_F(VdxConversion, SouthernLatitudeSplitsIntoDegreesMinutesSeconds) {
    FRAMEINFOVIDEO frame = loadFirst([](VideoIndexEntry& e) {
        e.frame.latitude = -3512.34567;
        e.frame.longitude = -12658.5;
    });
    EXPECT_EQ(frame.latHemisphere, 'S');
    EXPECT_EQ(frame.latDegrees, 35);
    EXPECT_EQ(frame.latMinutes, 12);
    EXPECT_NEAR(frame.latSeconds, 20.742, 0.0005);
    EXPECT_EQ(frame.lonHemisphere, 'W');
    EXPECT_EQ(frame.lonDegrees, 126);
    EXPECT_EQ(frame.lonMinutes, 58);
    EXPECT_NEAR(frame.lonSeconds, 30.0, 0.0005);
    EXPECT_EQ(frame.gpsValid, 1);
}

// Rows: 0,0 is never valid. 4852.0, 221.0 is valid with `mapType` 0 but not with 2, while 3733.9,
// 12658.7 is valid with `mapType` 3. A latitude above 9000 or a longitude above 18000 is invalid.
// Only `gpsValid` is checked; the frame still loads.
TEST_F(VdxConversion, PositionChecksClearOnlyGpsValid) {
    struct Row {
        double latitude, longitude;
        int mapType;
        int gpsValid;
    };
    for (Row row :
         {Row{0, 0, 0, 0}, Row{0, 0, 2, 0}, Row{4852.0, 221.0, 0, 1}, Row{4852.0, 221.0, 2, 0},
          Row{3733.9, 12658.7, 3, 1}, Row{9000.5, 0, 0, 0}, Row{3733.9, 18000.1, 0, 0}}) {
        FRAMEINFOVIDEO frame = loadFirst(
            [&row](VideoIndexEntry& e) {
                e.frame.latitude = row.latitude;
                e.frame.longitude = row.longitude;
            },
            row.mapType);
        EXPECT_EQ(frame.gpsValid, row.gpsValid) << row.latitude << " " << row.longitude;
    }
}

// 1970-01-01 becomes the 2nd with its other fields unchanged, day of week 4 included.
TEST_F(VdxConversion, FirstDayOf1970IsStoredAsTheSecond) {
    FRAMEINFOVIDEO frame =
        loadFirst([](VideoIndexEntry& e) { e.frame.time = SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0}; });
    EXPECT_EQ(frame.time, (SYSTEMTIME{1970, 1, 4, 2, 0, 0, 0, 0}));
}

// Acceleration is divided by 1000 into a float, so -1500 gives -1.5. The other fields pass through
// unchanged. `frameType` 2 is the fixture's first frame, left untouched here.
TEST_F(VdxConversion, FieldsAreCarriedThrough) {
    FRAMEINFOVIDEO frame = loadFirst([](VideoIndexEntry& e) {
        e.frame.accelX = -1500;
        e.frame.accelY = 250;
        e.frame.accelZ = 1000;
        e.frame.aux16A = 0x1234;
        e.frame.aux16B = 0x5678;
        e.frame.aux16C = 0x9ABC;
        e.frame.carSignals = 0x0F;
        e.frame.aux8B = 0x42;
        e.frame.triggerKind = 32;
        e.frame.speed = 88;
        e.frame.recPhase = 2;
    });
    EXPECT_FLOAT_EQ(frame.accelX, -1.5f);
    EXPECT_FLOAT_EQ(frame.accelY, 0.25f);
    EXPECT_FLOAT_EQ(frame.accelZ, 1.0f);
    EXPECT_EQ(frame.aux16A, 0x1234);
    EXPECT_EQ(frame.aux16B, 0x5678);
    EXPECT_EQ(frame.aux16C, 0x9ABC);
    EXPECT_EQ(frame.carSignals, 0x0F);
    EXPECT_EQ(frame.aux8B, 0x42);
    EXPECT_EQ(frame.triggerKind, 32);
    EXPECT_EQ(frame.speed, 88);
    EXPECT_EQ(frame.recPhase, 2);
    EXPECT_EQ(frame.frameType, 2);
}

}  // namespace
}  // namespace dl
