/*
 * Tests how normal recording files are grouped and how long a group lasts. fileAt builds a file
 * span whose name holds the minute and second of its start within the hour. The grouping cases
 * show that a file joins the previous group when it starts 0 to 10 s after the previous one ends.
 * They also show that a group holds at most six files and that a new hour splits a group. The
 * duration cases count from a group's first record to the last record of its last file with data.
 */
#include "catalogue/NormalGrouping.h"

#include <gtest/gtest.h>

#include "app/LanguageTable.h"
#include "catalogue/CatalogueLists.h"

namespace dl {
namespace {

// A normal file starting at startSeconds (file name minute/second from it) with a
// 60-second index.
NormalFileSpan fileAt(int64_t startSeconds, int64_t lengthSeconds = 60) {
    char name[64];
    // The name carries only the minute and second within the hour, with the hour fixed at 10, so
    // 3605 becomes 10.00.05.
    int64_t inHour = startSeconds % 3600;
    std::snprintf(name, sizeof name, "/c/ch1/normal/1,2012.05.01.10.%02d.%02d.vdd",
                  int(inHour / 60), int(inHour % 60));
    // The span ends lengthSeconds after its start, and the final false leaves its data present.
    return {name, startSeconds, startSeconds, startSeconds + lengthSeconds, false};
}

struct GroupingCase {
    const char* name;
    std::vector<int64_t> starts;  // each file lasts 60 s
    std::vector<int> groups;
};

void PrintTo(const GroupingCase& c, std::ostream* out) {
    *out << c.name;
}

class GroupingTest : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(GroupingTest, GroupsByGapCountAndHour) {
    std::vector<NormalFileSpan> files;
    for (int64_t start : GetParam().starts)
        files.push_back(fileAt(start));
    EXPECT_EQ(GroupNormalFiles(files), GetParam().groups);
}

// Each file lasts 60 s, so a file at 100 ends at 160: 170 leaves a 10 s gap and joins, 171 leaves
// 11 s and splits, and 159 overlaps and splits. In the hour case, 3540 ends at 3600 and 3605
// follows only 5 s later, but it lies in the next hour and still splits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupingTest,
    ::testing::Values(GroupingCase{"TenSecondGapJoins", {100, 170}, {0, 0}},
                      GroupingCase{"ElevenSecondGapSplits", {100, 171}, {0, 1}},
                      GroupingCase{"NoGapJoins", {100, 160}, {0, 0}},
                      GroupingCase{"OverlapSplits", {100, 159}, {0, 1}},
                      GroupingCase{"SeventhFileSplits",
                                   {100, 160, 220, 280, 340, 400, 460, 520},
                                   {0, 0, 0, 0, 0, 0, 1, 1}},
                      GroupingCase{"HourBoundarySplits", {3540, 3600 + 5}, {0, 1}},
                      GroupingCase{"NoFiles", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GroupDuration, FromFirstRecordToLastRecordOfLastFileWithData) {
    std::vector<NormalFileSpan> group = {fileAt(100, 59), fileAt(165, 59), fileAt(230, 59)};
    // 230 + 59 - 100 + 1 = 190 seconds, from 100 through 289 inclusive.
    EXPECT_EQ(groupDurationSeconds(group), 230 + 59 - 100 + 1);
    group.back().dataEmpty = true;
    // With the last file's data empty, the end comes from the file before it: 165 + 59 - 100 + 1 =
    // 125.
    EXPECT_EQ(groupDurationSeconds(group), 165 + 59 - 100 + 1);
    group.front().firstRecordSeconds.reset();
    // Without the first file's first record time, no duration is known.
    EXPECT_EQ(groupDurationSeconds(group), std::nullopt);
}

struct DurationTextCase {
    std::optional<int64_t> seconds;
    const char* text;
};

void PrintTo(const DurationTextCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class DurationTextTest : public ::testing::TestWithParam<DurationTextCase> {};

TEST_P(DurationTextTest, MinutesRoundedFromSixtySeconds) {
    EXPECT_EQ(groupDurationText(GetParam().seconds, LanguageTable()), GetParam().text);
}

// 59 stays in seconds, 60 reaches 1 Min, 89 rounds down and 90 up to 2 Min; a negative or absent
// duration gives empty text.
INSTANTIATE_TEST_SUITE_P(Cases, DurationTextTest,
                         ::testing::Values(DurationTextCase{59, "59 Sec"},
                                           DurationTextCase{60, "1 Min"},
                                           DurationTextCase{89, "1 Min"},
                                           DurationTextCase{90, "2 Min"},
                                           DurationTextCase{0, "0 Sec"}, DurationTextCase{-1, ""},
                                           DurationTextCase{std::nullopt, ""}));

}  // namespace
}  // namespace dl
