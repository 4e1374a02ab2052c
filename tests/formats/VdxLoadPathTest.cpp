// Which of the three ways a video pair loads by, and what each way yields.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "PairFixture.h"
#include "formats/CInfoVdxFile.h"
#include "platform/Trace.h"

namespace dl {
namespace {

using test::VideoFixture;

// One row damages a five-frame pair. It states whether loading from the data path succeeds, which
// way it loads, how many frames it yields, and a trace line, if any.
struct LoadPathCase {
    const char* name;
    std::function<void(VideoFixture&)> damage;
    bool loads;
    LoadPath path;
    int frameCount;
    const char* trace;  // a trace line the load writes, or ""
};

void PrintTo(const LoadPathCase& row, std::ostream* out) {
    *out << row.name;
}

class VdxLoadPath : public ::testing::TestWithParam<LoadPathCase> {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::TempDir dir_;
};

// Loading always starts from the data path. On success, `path()` reports the index path.
TEST_P(VdxLoadPath, ChoosesTheWayAndLoads) {
    const LoadPathCase& row = GetParam();
    VideoFixture fixture = test::videoFixture(5);
    fixture.write(dir_.path());
    row.damage(fixture);
    TraceCapture trace;
    CInfoVdxFile file;
    EXPECT_EQ(file.Load(fixture.dataPath, 0), row.loads);
    EXPECT_EQ(file.loadPath(), row.path);
    EXPECT_EQ(file.frameCount(), row.frameCount);
    if (row.loads) {
        EXPECT_EQ(file.path(), fixture.indexPath);
    }
    if (*row.trace) {
        EXPECT_TRUE(trace.contains(row.trace)) << row.trace;
    }
}

// Runs the shell's `mkfifo`. The FIFO exists as a name but is not a regular file.
void makeFifo(const std::string& path) {
    ASSERT_EQ(std::system(("mkfifo " + test::shellQuote(path)).c_str()), 0);
}

void removeIndex(VideoFixture& f) {
    std::filesystem::remove(f.indexPath);
}

// A missing, too short, folder or FIFO index falls back to scanning the data. The scan yields 4 of
// 5 frames because it never lists the last record. A wrong trailer magic or an all-zero index goes
// to recovery. A trailer with no entries still loads, with 0 frames. A huge entry count stops
// where the entries end. With no index, data that is missing, empty or a FIFO fails to load. Data
// holding one record scans to 0 frames, since that record is the last.
const LoadPathCase kLoadPathCases[] = {
    {"IntactIndex", [](VideoFixture&) {}, true, LoadPath::Index, 5, ""},
    {"MissingIndexScansData", removeIndex, true, LoadPath::DataScan, 4,
     "VDD parsing total frame:4"},
    {"IndexShorterThanTrailer",
     [](VideoFixture& f) { test::writeFile(f.indexPath, f.pair.index.substr(0, 25)); }, true,
     LoadPath::DataScan, 4, ""},
    {"IndexIsAFolder",
     [](VideoFixture& f) {
         removeIndex(f);
         std::filesystem::create_directory(f.indexPath);
     },
     true, LoadPath::DataScan, 4, ""},
    {"IndexIsAFifo",
     [](VideoFixture& f) {
         removeIndex(f);
         makeFifo(f.indexPath);
     },
     true, LoadPath::DataScan, 4, ""},
    {"WrongTrailerMagicRecovers",
     [](VideoFixture& f) {
         f.pair.trailer.magic = 0x12345678;
         f.rewriteIndex();
     },
     true, LoadPath::Recovery, 5, "- Idx Header crashed"},
    {"ZeroFilledIndexRecoversNothing",
     [](VideoFixture& f) { test::writeFile(f.indexPath, std::string(f.pair.index.size(), '\0')); },
     true, LoadPath::Recovery, 0, "- Idx Header crashed"},
    {"TrailerOnlyIsAnEmptyPair",
     [](VideoFixture& f) {
         f.pair.entries.clear();
         f.pair.trailer.entryCount = 0;
         f.rewriteIndex();
     },
     true, LoadPath::Index, 0, ""},
    {"EntryCountBeyondTheEntriesStopsAtTheShortRead",
     [](VideoFixture& f) {
         f.pair.trailer.entryCount = 1000000000;
         f.rewriteIndex();
     },
     true, LoadPath::Index, 5, ""},
    {"NoIndexAndNoData",
     [](VideoFixture& f) {
         removeIndex(f);
         std::filesystem::remove(f.dataPath);
     },
     false, LoadPath::None, 0, ""},
    {"NoIndexAndEmptyData",
     [](VideoFixture& f) {
         removeIndex(f);
         test::writeFile(f.dataPath, "");
     },
     false, LoadPath::None, 0, ""},
    {"NoIndexAndDataIsAFifo",
     [](VideoFixture& f) {
         removeIndex(f);
         std::filesystem::remove(f.dataPath);
         makeFifo(f.dataPath);
     },
     false, LoadPath::None, 0, ""},
    {"SingleRecordDataYieldsNoEntries",
     [](VideoFixture& f) {
         removeIndex(f);
         test::writeFile(f.dataPath, f.pair.data.substr(0, f.pair.entries[0].size));
     },
     true, LoadPath::DataScan, 0, "VDD parsing total frame:0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VdxLoadPath, ::testing::ValuesIn(kLoadPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fixture for the single-case load tests: Seoul time and a fresh temporary folder.
class VdxLoad : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::TempDir dir_;
};

// Loads the same pair from either file. Both must serialise to identical frames, and the data path
// must be reported as given.
TEST_F(VdxLoad, IndexPathGivesTheSameFramesAsTheDataPath) {
    VideoFixture fixture = test::videoFixture(5);
    fixture.write(dir_.path());
    CInfoVdxFile byIndex, byData;
    ASSERT_TRUE(byIndex.Load(fixture.indexPath, 0));
    ASSERT_TRUE(byData.Load(fixture.dataPath, 0));
    EXPECT_EQ(byIndex.SerializeFrames(), byData.SerializeFrames());
    EXPECT_EQ(byData.GetDataPath(), fixture.dataPath);
}

// Writes a 30-frame event pair with its trigger at frame 20 into an upper-case CH3 folder. It then
// loads it once through the index and once by scanning after deleting the index. The scan yields
// 29 frames, which must match the first 29 of the index field by field.
TEST_F(VdxLoad, ScanAgreesWithTheIndexOnEveryFrameButTheLast) {
    VideoFixture fixture = test::videoFixture(30);
    fixture.pairPlan.eventKind = 1;
    fixture.pairPlan.triggerFrame = 20;
    fixture.write(dir_.path(), "CH3/event");
    CInfoVdxFile byIndex, byScan;
    ASSERT_TRUE(byIndex.Load(fixture.dataPath, 0));
    std::filesystem::remove(fixture.indexPath);
    ASSERT_TRUE(byScan.Load(fixture.dataPath, 0));
    ASSERT_EQ(byScan.frameCount(), 29);
    for (int i = 0; i < 29; ++i) {
        const FRAMEINFOVIDEO& a = *byIndex.GetFrame(i);
        const FRAMEINFOVIDEO& b = *byScan.GetFrame(i);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.time, b.time) << i;
        EXPECT_EQ(a.frameType, b.frameType);
        EXPECT_EQ(a.latSeconds, b.latSeconds);
        EXPECT_EQ(a.triggerKind, b.triggerKind);
        EXPECT_EQ(a.accelX, b.accelX);
    }
    const IndexAttributes& scanned = byScan.attributes();
    EXPECT_EQ(scanned.eventKind, 1);  // as the trailer says
    EXPECT_EQ(byIndex.attributes().eventKind, 1);
    EXPECT_EQ(scanned.channelIndex, 2);  // from the CH3 folder
    EXPECT_EQ(scanned.codecKind, 2);
    EXPECT_EQ(scanned.formatVersion, 1);
    EXPECT_EQ(scanned.fileAttr, 0);
}

// The data-file scan takes the event kind from the last record it indexes (the file's last
// record is not indexed); a record of a normal recording phase or the normal folder clears it.
struct ScanKindCase {
    const char* name;
    const char* phases;    // recPhase per frame, one digit each; "" the sample writer's event
    const char* triggers;  // triggerKind per frame (a digit, or 'g' for 16)
    const char* folder;
    int eventKind;
};

void PrintTo(const ScanKindCase& row, std::ostream* out) {
    *out << row.name;
}

class VdxScanKind : public VdxLoad, public ::testing::WithParamInterface<ScanKindCase> {};

// Returns a sampler that sets each frame's `recPhase` and `triggerKind` from the two strings at
// that frame's index. Each string needs one character per frame.
samplecard::FrameSampler framesOf(std::string phases, std::string triggers) {
    return [phases, triggers](const samplecard::FrameMoment& moment) {
        samplecard::VideoFrameFields frame;
        frame.recPhase = uint8_t(phases[size_t(moment.frameIndex)] - '0');
        char trigger = triggers[size_t(moment.frameIndex)];
        frame.triggerKind = trigger == 'g' ? 16 : uint8_t(trigger - '0');
        return frame;
    };
}

// With no phases given, the sample writer makes six frames with event kind 4 and its trigger at
// frame 2. Either way, the index is deleted so the kind must come from the scan.
TEST_P(VdxScanKind, TakesTheKindOfTheLastIndexedRecord) {
    const ScanKindCase& row = GetParam();
    VideoFixture fixture = test::videoFixture(*row.phases ? int(strlen(row.phases)) : 6);
    if (*row.phases) {
        fixture.pairPlan.sampler = framesOf(row.phases, row.triggers);
    } else {
        fixture.pairPlan.eventKind = 4;
        fixture.pairPlan.triggerFrame = 2;
    }
    fixture.write(dir_.path(), row.folder);
    std::filesystem::remove(fixture.indexPath);
    CInfoVdxFile file;
    ASSERT_TRUE(file.Load(fixture.dataPath, 0));
    EXPECT_EQ(file.loadPath(), LoadPath::DataScan);
    EXPECT_EQ(file.eventKind(), row.eventKind);
}

// In "333"/"0g0" the last indexed record is frame 1, with trigger 16. In "00g" the 16 is only on
// the unindexed last frame, so the kind stays 0. In "2133" the last indexed record has phase 3 and
// trigger 16, yet the result is 0 because earlier indexed records have phases 2 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VdxScanKind,
    ::testing::Values(ScanKindCase{"SampleEvent", "", "", "ch1/event", 4},
                      ScanKindCase{"SampleEventInNormalFolder", "", "", "ch1/normal", 0},
                      ScanKindCase{"LastIndexedRecordWins", "333", "0g0", "ch1/event", 16},
                      ScanKindCase{"KindOnlyInTheUnindexedLast", "333", "00g", "ch1/event", 0},
                      ScanKindCase{"NormalPhaseClears", "2133", "gggg", "ch1/event", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A trailer magic of 0 forces recovery from the entries alone. Version and codec come from the
// frames as written. The trailer's `fileAttr` of 9 is replaced by the entries' 7. Event kind stays
// 0.
TEST_F(VdxLoad, RecoveredIndexTakesItsCodecFromItsFrames) {
    struct Row {
        uint8_t formatVersion;
        uint8_t codecKind;
        uint8_t expectedVersion;
        uint8_t expectedCodec;
    };
    for (Row row : {Row{1, 2, 1, 2}, Row{2, 2, 2, 2}, Row{2, 1, 2, 1}, Row{1, 1, 1, 1}}) {
        VideoFixture fixture = test::videoFixture(4);
        fixture.pairPlan.formatVersion = row.formatVersion;
        fixture.pairPlan.codecKind = row.codecKind;
        fixture.pairPlan.fileAttr = 9;
        fixture.write(dir_.path());
        for (auto& entry : fixture.pair.entries)
            entry.attribute = 7;
        fixture.pair.trailer.magic = 0;
        fixture.rewriteIndex();
        CInfoVdxFile file;
        ASSERT_TRUE(file.Load(fixture.indexPath, 0));
        EXPECT_EQ(file.loadPath(), LoadPath::Recovery);
        EXPECT_EQ(file.frameCount(), 4);
        EXPECT_EQ(file.attributes().formatVersion, row.expectedVersion);
        EXPECT_EQ(file.attributes().codecKind, row.expectedCodec);
        EXPECT_EQ(file.attributes().fileAttr, 7);  // from the last entry
        EXPECT_EQ(file.attributes().eventKind, 0);
    }
}

// Attributes are copied from an intact trailer. The pair is then written again into "ch2/Normal"
// and reloaded on the same object. The capital N still counts as the normal folder, and the kind
// is cleared to 0.
TEST_F(VdxLoad, TrailerAttributesAreCopiedAndNormalFolderClearsEventKind) {
    VideoFixture fixture = test::videoFixture(2);
    fixture.pairPlan.fileAttr = 5;
    fixture.pairPlan.channel = 1;
    fixture.pairPlan.eventKind = 8;
    fixture.pairPlan.formatVersion = 2;
    fixture.write(dir_.path(), "ch2/event");
    CInfoVdxFile file;
    ASSERT_TRUE(file.Load(fixture.dataPath, 0));
    const IndexAttributes& a = file.attributes();
    EXPECT_EQ(
        (std::vector<int>{a.fileAttr, a.channelIndex, a.eventKind, a.formatVersion, a.codecKind}),
        (std::vector<int>{5, 1, 8, 2, 2}));
    EXPECT_EQ(file.frameCount(), 2);  // version 2 entries carry DD0000A2

    fixture.write(dir_.path(), "ch2/Normal");
    ASSERT_TRUE(file.Load(fixture.dataPath, 0));
    EXPECT_EQ(file.attributes().eventKind, 0);
}

// Renaming the data file to upper-case .VDD must still find the lower-case .vdx. `GetDataPath`
// reports the renamed file, and `path()` reports the index.
TEST_F(VdxLoad, UpperCaseNamesFindTheirCompanion) {
    VideoFixture fixture = test::videoFixture(3);
    fixture.write(dir_.path());
    std::string upper = fixture.dataPath.substr(0, fixture.dataPath.size() - 4) + ".VDD";
    std::filesystem::rename(fixture.dataPath, upper);
    CInfoVdxFile file;
    ASSERT_TRUE(file.Load(upper, 0));
    EXPECT_EQ(file.loadPath(), LoadPath::Index);
    EXPECT_EQ(file.path(), fixture.indexPath);
    EXPECT_EQ(file.GetDataPath(), upper);
}

}  // namespace
}  // namespace dl
