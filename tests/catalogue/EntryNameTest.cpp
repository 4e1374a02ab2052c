#include "formats/EntryName.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"

namespace dl {
namespace {

struct TitleCase {
    const char* path;
    double number;
    const char* timeText;
    // Local start time in TZ UTC-9 (Seoul), as UTC seconds since 1970; -1 = not checked.
    int64_t startSeconds;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << '"' << c.path << '"';
}

class EntryNameTest : public ::testing::TestWithParam<TitleCase> {
  protected:
    void SetUp() override { test::setTimeZone("KST-9"); }
};

TEST_P(EntryNameTest, ReadsNumberTimeTextAndStart) {
    const TitleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(GetEntryNumber(c.path), c.number);
    EXPECT_EQ(GetEntryTimeText(c.path), c.timeText);
    if (c.startSeconds >= 0) {
        EXPECT_EQ(GetFileStartTime(c.path), c.startSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Titles, EntryNameTest,
    ::testing::Values(
        // 2012-05-01 10:20:30 KST = 01:20:30 UTC
        TitleCase{"/card/ch1/event/0012,2012.05.01.10.20.30.vdd", 12, "2012.05.01 10:20:30",
                  1335835230},
        // The first day of 1970 reads as the second.
        TitleCase{"0001,1970.01.01.00.00.05.vdd", 1, "1970.01.01 00:00:05", 86400 + 5 - 9 * 3600},
        // Separators are not read.
        TitleCase{"7,2012-05-01_10x20y30.log", 7, "2012.05.01 10:20:30", 1335835230},
        // No comma: the time fields count from the first character.
        TitleCase{"/card/memo/2012.05.01.10.20.30.jpg", 0, "2012.05.01 10:20:30", 1335835230},
        // A short, damaged title gives what it has, never more.
        TitleCase{"/card/memo/12,2012.0.jpg", 12, "2012.0. ::", -1},
        TitleCase{"", 0, ".. ::", -1}));

TEST(EntryNameText, NumberTextHasNoDecimals) {
    EXPECT_EQ(entryNumberText(GetEntryNumber("0042,2012.05.01.10.20.30.vdd")), "42");
}

TEST(EntryNameText, HourBoundaryIsMinuteZeroAndSecondBelowTen) {
    EXPECT_TRUE(isHourBoundaryName("/c/ch1/normal/0005,2012.05.01.11.00.09.vdd"));
    EXPECT_FALSE(isHourBoundaryName("/c/ch1/normal/0005,2012.05.01.11.00.10.vdd"));
    EXPECT_FALSE(isHourBoundaryName("/c/ch1/normal/0005,2012.05.01.11.01.00.vdd"));
}

}  // namespace
}  // namespace dl
