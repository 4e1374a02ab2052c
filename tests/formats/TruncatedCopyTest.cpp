// Cards lose power mid-write: copies of valid files cut at any point load without harm.
#include <gtest/gtest.h>

#include <filesystem>

#include "PairFixture.h"
#include "formats/CInfoAdxFile.h"
#include "formats/CInfoVdxFile.h"

namespace dl {
namespace {

// A row cuts either the index or the data copy to a share of its length. It can then delete the
// index so the load must work from the data alone.
struct CutCase {
    const char* name;
    bool cutIndex;  // else the data file is cut
    bool keepIndex;
    // The share kept is 0 to 1 of the original length.
    double fraction;  // of the file's length that remains
    size_t minus;     // bytes less than that
};

// Lets gtest print a failing row by its name instead of its bytes.
void PrintTo(const CutCase& row, std::ostream* out) {
    *out << row.name;
}

class TruncatedCopy : public ::testing::TestWithParam<CutCase> {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }

    // Examples: for a 1000-byte file, fraction 0.5 keeps 500 bytes, and fraction 1 with minus 13
    // keeps 987. When `minus` is at least the share kept, the result is 0 rather than a
    // wrapped-around size_t.
    static size_t cutLength(size_t length, const CutCase& row) {
        size_t keep = size_t(double(length) * row.fraction);
        return keep > row.minus ? keep - row.minus : 0;
    }
    static void cut(const std::string& path, const std::string& bytes, const CutCase& row) {
        test::writeFile(path, bytes.substr(0, cutLength(bytes.size(), row)));
    }
    test::TempDir dir_;
};

// Loading always starts from the data path. Whatever is left, the count may not exceed the 40
// frames written, and a failed load must leave no frames. When the data was scanned, every frame
// must end inside the bytes that remain.
TEST_P(TruncatedCopy, VideoPairLoadsWhatRemains) {
    const CutCase& row = GetParam();
    test::VideoFixture fixture = test::videoFixture(40);
    fixture.write(dir_.path());
    cut(row.cutIndex ? fixture.indexPath : fixture.dataPath,
        row.cutIndex ? fixture.pair.index : fixture.pair.data, row);
    if (!row.keepIndex) std::filesystem::remove(fixture.indexPath);
    CInfoVdxFile file;
    bool loaded = file.Load(fixture.dataPath, 0);
    EXPECT_LE(file.frameCount(), 40);
    if (!loaded) {
        EXPECT_EQ(file.frameCount(), 0);
    }
    size_t dataLength = test::readFile(fixture.dataPath).size();
    if (file.loadPath() == LoadPath::DataScan) {
        for (const FRAMEINFOVIDEO& frame : file.frames())
            EXPECT_LE(size_t(frame.offset) + frame.size, dataLength);
    }
}

// The same checks for a 30-block audio pair. Scanned blocks must have their offset plus 18 bytes
// inside the remaining data.
TEST_P(TruncatedCopy, AudioPairLoadsWhatRemains) {
    const CutCase& row = GetParam();
    test::AudioFixture fixture = test::audioFixture(30);
    fixture.write(dir_.path());
    cut(row.cutIndex ? fixture.indexPath : fixture.dataPath,
        row.cutIndex ? fixture.pair.index : fixture.pair.data, row);
    if (!row.keepIndex) std::filesystem::remove(fixture.indexPath);
    CInfoAdxFile file;
    bool loaded = file.Load(fixture.dataPath);
    EXPECT_LE(file.frameCount(), 30);
    if (!loaded) {
        EXPECT_EQ(file.frameCount(), 0);
    }
    size_t dataLength = test::readFile(fixture.dataPath).size();
    if (file.loadPath() == LoadPath::DataScan) {
        for (const FRAMEINFOAUDIO& block : file.frames())
            EXPECT_LE(size_t(block.offset) + 18, dataLength);
    }
}

// Index rows keep the index and cut it. Data rows cut the data, and some also delete the index to
// force a scan of the cut file.
const CutCase kCutCases[] = {
    {"IndexEmpty", true, true, 0, 0},
    {"IndexOneByte", true, true, 0, 0},
    {"IndexOneByteShort", true, true, 1, 1},
    {"IndexHalf", true, true, 0.5, 0},
    {"IndexThird", true, true, 0.33, 0},
    {"IndexTrailerCut", true, true, 1, 13},
    {"DataEmpty", false, true, 0, 0},
    {"DataHalfWithIndex", false, true, 0.5, 0},
    {"DataHalfNoIndex", false, false, 0.5, 0},
    {"DataLastByteNoIndex", false, false, 1, 1},
    {"DataMidHeaderNoIndex", false, false, 0.71, 0},
    {"DataFiveBytesNoIndex", false, false, 0, 0},
};

// Test names come from each row's `name`, so gtest lists, for example,
// "Cases/TruncatedCopy.IndexHalf".
INSTANTIATE_TEST_SUITE_P(Cases, TruncatedCopy, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
