// Audio pairs: the three ways of loading and their checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PairFixture.h"
#include "formats/CInfoAdxFile.h"
#include "platform/Trace.h"

namespace dl {
namespace {

using test::AudioFixture;

// Each row damages a freshly written four-block audio pair. It then states whether Load succeeds,
// which LoadPath it took, and the offsets of the blocks it lists. It may also give a trace text
// that must appear.
struct AdxCase {
    const char* name;
    std::function<void(AudioFixture&)> damage;
    bool loads;
    LoadPath path;
    std::vector<uint32_t> offsets;  // of the blocks that load
    // The trace check runs only when this text is non-empty.
    const char* trace;
};

// This gives gtest the case name to print instead of dumping the struct's bytes, which include a
// std::function.
void PrintTo(const AdxCase& row, std::ostream* out) {
    *out << row.name;
}

class AdxLoad : public ::testing::TestWithParam<AdxCase> {
  protected:
    // A fixed zone makes the local-time conversions behind the block times the same on every
    // machine.
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::TempDir dir_;
};

// This is the size of one data-file block record: 2 + 16 + 800 + 2 = 820 bytes. The damage rows
// below show that each record's year sits at bytes 2–3 and its month at bytes 4–5. The 800 is the
// payload size the scan reports.
constexpr uint32_t kRecord = 2 + 16 + 800 + 2;

// Without the index file, Load must fall back to scanning the data file.
void removeIndex(AudioFixture& f) {
    std::filesystem::remove(f.indexPath);
}

TEST_P(AdxLoad, LoadsByTheWayTheFilesAllow) {
    const AdxCase& row = GetParam();
    AudioFixture fixture = test::audioFixture(4);
    fixture.write(dir_.path());
    row.damage(fixture);
    TraceCapture trace;
    CInfoAdxFile file;
    // Load is always given the data path, whatever file the damage left.
    EXPECT_EQ(file.Load(fixture.dataPath), row.loads);
    EXPECT_EQ(file.loadPath(), row.path);
    std::vector<uint32_t> offsets;
    for (const FRAMEINFOAUDIO& block : file.frames())
        offsets.push_back(block.offset);
    EXPECT_EQ(offsets, row.offsets);
    if (row.loads) {
        // Even for data scans whose index was removed, path() reports the index path that belongs
        // to the data file.
        EXPECT_EQ(file.path(), fixture.indexPath);
    }
    if (*row.trace) {
        EXPECT_TRUE(trace.contains(row.trace)) << row.trace;
    }
}

const AdxCase kAdxCases[] = {
    {"IntactIndex",
     [](AudioFixture&) {},
     true,
     LoadPath::Index,
     {0, kRecord, 2 * kRecord, 3 * kRecord},
     ""},
    {"OtherVersionMagicLoadsNothing",
     [](AudioFixture& f) {
         // The V1 magic is used with the trailer's format version left as written. The index path
         // is still taken, but no entry is accepted, so Load succeeds with zero blocks.
         for (auto& entry : f.pair.entries)
             entry.magic = samplecard::kEntryMagicV1;
         f.rewriteIndex();
     },
     true,
     LoadPath::Index,
     {},
     ""},
    {"Version1SelectsTheOtherMagic",
     [](AudioFixture& f) {
         // Setting the trailer's format version to 1 makes the V1 magic the expected one, so all
         // four blocks load again.
         f.pair.trailer.formatVersion = 1;
         for (auto& entry : f.pair.entries)
             entry.magic = samplecard::kEntryMagicV1;
         f.rewriteIndex();
     },
     true,
     LoadPath::Index,
     {0, kRecord, 2 * kRecord, 3 * kRecord},
     ""},
    {"HugeSizeAcceptedThroughTheIndex",
     [](AudioFixture& f) {
         // The index path takes entry sizes as stored, so a 600000-byte size does not drop the
         // block.
         f.pair.entries[1].size = 600000;
         f.rewriteIndex();
     },
     true,
     LoadPath::Index,
     {0, kRecord, 2 * kRecord, 3 * kRecord},
     ""},
    {"HugeSizeDroppedByTheRecovery",
     [](AudioFixture& f) {
         f.pair.entries[1].size = 600000;
         // Zeroing the trailer magic sends Load to recovery. Recovery drops the block with the
         // oversized size and logs the header trace.
         f.pair.trailer.magic = 0;
         f.rewriteIndex();
     },
     true,
     LoadPath::Recovery,
     {0, 2 * kRecord, 3 * kRecord},
     "- Idx Header crashed"},
    {"RecoveryDropsBadTimes",
     [](AudioFixture& f) {
         // A seconds value of 60 is out of range, so recovery drops that third block.
         f.pair.entries[2].time.wSecond = 60;
         f.pair.trailer.magic = 0;
         f.rewriteIndex();
     },
     true,
     LoadPath::Recovery,
     {0, kRecord, 3 * kRecord},
     ""},
    {"MissingIndexScansAllButTheLastBlock",
     removeIndex,
     true,
     LoadPath::DataScan,
     {0, kRecord, 2 * kRecord},
     "ADD parsing total frame:3"},
    {"ScanStartsAtTheFirstBoundary",
     [](AudioFixture& f) {
         // Three stray bytes shift every record start to 3 + n × 820. The block at offset 3 is not
         // listed, and neither is the last one.
         removeIndex(f);
         test::writeFile(f.dataPath, "xyz" + f.pair.data);
     },
     true,
     LoadPath::DataScan,
     {3 + kRecord, 3 + 2 * kRecord},
     ""},
    {"ScanWithoutAnyRecordStartFails",
     [](AudioFixture& f) {
         removeIndex(f);
         // Only one record follows the stray bytes, so the scan finds no usable start and Load
         // fails with LoadPath::None.
         test::writeFile(f.dataPath, "xyz" + f.pair.data.substr(0, kRecord));
     },
     false,
     LoadPath::None,
     {},
     ""},
    {"ScanOfOneRecordIsEmpty",
     [](AudioFixture& f) {
         removeIndex(f);
         // A single record is not listed, yet the scan still counts as a successful load with zero
         // frames.
         test::writeFile(f.dataPath, f.pair.data.substr(0, kRecord));
     },
     true,
     LoadPath::DataScan,
     {},
     "ADD parsing total frame:0"},
    {"ScanOfTwoRecordsListsTheFirst",
     [](AudioFixture& f) {
         removeIndex(f);
         // With two records only the first is listed, following the same rule that leaves out the
         // final block.
         test::writeFile(f.dataPath, f.pair.data.substr(0, 2 * kRecord));
     },
     true,
     LoadPath::DataScan,
     {0},
     ""},
    {"ScanDropsYearsOutside2000To2050",
     [](AudioFixture& f) {
         removeIndex(f);
         std::string data = f.pair.data;
         // The year is written little-endian into the second record: 1999 → low byte 0xCF, high
         // byte 0x07. That record is then dropped.
         data[kRecord + 2] = char(1999 & 0xFF);
         data[kRecord + 3] = char(1999 >> 8);
         test::writeFile(f.dataPath, data);
     },
     true,
     LoadPath::DataScan,
     {0, 2 * kRecord},
     ""},
    {"ScanPassesMonthZero",
     [](AudioFixture& f) {
         removeIndex(f);
         std::string data = f.pair.data;
         // The second record's month becomes 0, and the scan still lists it.
         data[kRecord + 4] = 0;
         data[kRecord + 5] = 0;
         test::writeFile(f.dataPath, data);
     },
     true,
     LoadPath::DataScan,
     {0, kRecord, 2 * kRecord},
     ""},
    {"NoFilesFails",
     [](AudioFixture& f) {
         removeIndex(f);
         // With neither the index nor the data file present, nothing can load.
         std::filesystem::remove(f.dataPath);
     },
     false,
     LoadPath::None,
     {},
     ""},
    {"EmptyDataFails",
     [](AudioFixture& f) {
         removeIndex(f);
         test::writeFile(f.dataPath, "");
     },
     false,
     LoadPath::None,
     {},
     ""},
};

// The generator names each instantiated test after its row.
INSTANTIATE_TEST_SUITE_P(Cases, AdxLoad, ::testing::ValuesIn(kAdxCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AdxFile : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::TempDir dir_;
};

// The blocks carry 400-byte payloads, so they lie closer together than 820 bytes. The scan lists
// the first two at their real offsets but reports every size as 800. Default attributes come out
// as {0, 0, 0, 2, 101}.
TEST_F(AdxFile, ScanRecordsSize800WhateverTheDistance) {
    std::string shortBlock =
        samplecard::encodeAudioBlockRecord(test::fixtureStart(), std::string(400, '\x55'));
    std::string path = dir_.file("audio/event/0001,2012.05.01.10.20.30.add");
    test::writeFile(path, shortBlock + shortBlock + shortBlock);
    CInfoAdxFile file;
    ASSERT_TRUE(file.Load(path));
    ASSERT_EQ(file.frameCount(), 2);
    EXPECT_EQ(file.GetFrame(1)->offset, shortBlock.size());
    EXPECT_EQ(file.GetFrame(1)->size, 800u);
    EXPECT_EQ(file.GetFrame(0)->time, test::fixtureStart());
    const IndexAttributes& a = file.attributes();
    EXPECT_EQ(
        (std::vector<int>{a.fileAttr, a.channelIndex, a.eventKind, a.formatVersion, a.codecKind}),
        (std::vector<int>{0, 0, 0, 2, 101}));
}

// fileAttr and eventKind are set in the pair's plan before writing, and the index load must copy
// them from the trailer. The second entry's time is rewritten and then read back with the day
// value the expectation gives.
TEST_F(AdxFile, IndexCopiesTrailerAndTimes) {
    AudioFixture fixture = test::audioFixture(3);
    fixture.pairPlan.fileAttr = 3;
    fixture.pairPlan.eventKind = 2;
    fixture.write(dir_.path());
    fixture.pair.entries[1].time = SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0};
    fixture.rewriteIndex();
    CInfoAdxFile file;
    ASSERT_TRUE(file.Load(fixture.indexPath));
    EXPECT_EQ(file.attributes().fileAttr, 3);
    EXPECT_EQ(file.attributes().eventKind, 2);
    EXPECT_EQ(file.GetFrame(0)->time, test::fixtureStart());
    EXPECT_EQ(file.GetFrame(1)->time, (SYSTEMTIME{1970, 1, 4, 2, 0, 0, 0, 0}));
    EXPECT_EQ(file.GetDataPath(), fixture.dataPath);
    // No current block is selected until setCurrentIndex, so GetFrame() without an index returns
    // nullptr.
    EXPECT_EQ(file.GetFrame(), nullptr);
    file.setCurrentIndex(2);
    EXPECT_EQ(file.GetFrame(), file.GetFrame(2));
    // There are three blocks, so index 3 is past the end and yields nullptr.
    EXPECT_EQ(file.GetFrame(3), nullptr);
}

// A trailer magic of 1 forces recovery. Recovery rebuilds the attributes with format version 2 and
// codec 101, and takes fileAttr from the last entry's attribute, here 6.
TEST_F(AdxFile, RecoverySetsVersion2AndTheLastAttribute) {
    AudioFixture fixture = test::audioFixture(3);
    fixture.write(dir_.path());
    fixture.pair.entries[2].attribute = 6;
    fixture.pair.trailer.magic = 1;
    fixture.rewriteIndex();
    CInfoAdxFile file;
    ASSERT_TRUE(file.Load(fixture.indexPath));
    const IndexAttributes& a = file.attributes();
    EXPECT_EQ(file.frameCount(), 3);
    EXPECT_EQ(
        (std::vector<int>{a.fileAttr, a.channelIndex, a.eventKind, a.formatVersion, a.codecKind}),
        (std::vector<int>{6, 0, 0, 2, 101}));
}

TEST_F(AdxFile, BlockListArchivesAndReadsBack) {
    AudioFixture fixture = test::audioFixture(3);
    fixture.write(dir_.path());
    CInfoAdxFile file;
    ASSERT_TRUE(file.Load(fixture.indexPath));
    std::string archive = file.SerializeFrames();
    // The archive is 4 bytes plus 24 per block: 4 + 3 × 24 = 76 bytes for three blocks.
    EXPECT_EQ(archive.size(), 4 + 3 * 24u);
    CInfoAdxFile copy;
    std::string_view in(archive);
    ASSERT_TRUE(copy.DeserializeFrames(in));
    EXPECT_EQ(copy.SerializeFrames(), archive);
    // Cutting one byte off the archive must make DeserializeFrames fail.
    std::string_view truncated(archive.data(), archive.size() - 1);
    EXPECT_FALSE(copy.DeserializeFrames(truncated));
}

}  // namespace
}  // namespace dl
