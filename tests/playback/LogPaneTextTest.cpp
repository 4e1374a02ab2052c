// The information pane's rows, the course names and the log search's rules.
#include <gtest/gtest.h>

#include <clocale>

#include "common/TestSupport.h"
#include "platform/SystemTime.h"
#include "playback/LogInfoText.h"
#include "playback/LogSearch.h"

namespace dl {
namespace {

struct CourseCase {
    double headingDeg;
    const char* name;
};
class CourseNameTest : public ::testing::TestWithParam<CourseCase> {};
TEST_P(CourseNameTest, EightSectorsCentredOnTheDirections) {
    EXPECT_STREQ(courseKeyOf(GetParam().headingDeg).second, GetParam().name);
}
INSTANTIATE_TEST_SUITE_P(Headings, CourseNameTest,
                         ::testing::Values(CourseCase{0, "N"}, CourseCase{22.4, "N"},
                                           CourseCase{22.5, "NE"}, CourseCase{45.0, "NE"},
                                           CourseCase{90, "E"}, CourseCase{135, "SE"},
                                           CourseCase{180, "S"}, CourseCase{225, "SW"},
                                           CourseCase{270, "W"}, CourseCase{337.4, "NW"},
                                           CourseCase{337.5, "N"}, CourseCase{359.9, "N"},
                                           CourseCase{360.0, "N"}, CourseCase{-10, "N"}));

TEST(LogInfoRows, ShowDashesWithoutAFix) {
    LanguageTable texts;
    PositionInfo position;
    position.entryName = "12";
    auto rows = logInfoRows(position, texts, DisplayFormat{});
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].label, "EVENT File");
    EXPECT_EQ(rows[0].value, ": 12");
    EXPECT_EQ(rows[1].value, ": ----.--.-- --:--:--");
    EXPECT_EQ(rows[2].value, ": ----.--.-- --:--:--");
    EXPECT_EQ(rows[3].value, "  --\u02DA --\u2019 --.--\u201D N");
    EXPECT_EQ(rows[4].value, "  ---\u02DA --\u2019 --.--\u201D E");
    EXPECT_EQ(rows[5].value, ": - [-]");
}

TEST(LogInfoRows, FormatAPosition) {
    LanguageTable texts;
    PositionInfo position;
    position.recorderTime = SYSTEMTIME{2026, 3, 0, 7, 9, 5, 4, 0};
    position.gpsTime = SYSTEMTIME{2026, 3, 0, 7, 0, 5, 3, 0};
    position.gpsValid = true;
    position.latitudeDeg = 35.20576;  // 35 12' 20.74"
    position.longitudeDeg = -129.5;
    position.speedKmh = 61.5f;
    position.headingDeg = 44;
    auto rows = logInfoRows(position, texts, DisplayFormat{});
    EXPECT_EQ(rows[1].value, ": 2026.03.07 09:05:04");
    EXPECT_EQ(rows[2].value, ": 2026.03.07 00:05:03");
    EXPECT_EQ(rows[3].value, "  35\u02DA 12\u2019 20.74\u201D N");
    EXPECT_EQ(rows[4].value, "  129\u02DA 30\u2019 00.00\u201D W");
    EXPECT_EQ(rows[5].value, ": 62 km/h [NE]");
    // A frame's position has no heading: no course is named.
    position.headingDeg.reset();
    EXPECT_EQ(logInfoRows(position, texts, DisplayFormat{})[5].value, ": 62 km/h [-]");
}

LogSearchRecord atSpeed(float speedKmh, bool valid = true) {
    LogSearchRecord record;
    record.gpsValid = valid;
    record.speedKmh = speedKmh;
    record.z = 1.0f;
    return record;
}

std::vector<int> recordsOf(const std::vector<LogSearchHit>& hits) {
    std::vector<int> records;
    for (const auto& hit : hits)
        records.push_back(hit.recordIndex);
    return records;
}

TEST(LogSearch, SpeedAloneListsTheFirstRecordOfEachRun) {
    LogSearchCriteria criteria;
    criteria.useSpeed = true;
    criteria.speedKmh = 80;
    auto hits = RunSearch({{atSpeed(79.4f), atSpeed(80.6f), atSpeed(85), atSpeed(70), atSpeed(81)}},
                          criteria);
    EXPECT_EQ(recordsOf(hits), (std::vector<int>{1, 4}));
    EXPECT_EQ(hits[0].number, 1);
    EXPECT_EQ(hits[1].number, 2);
}

TEST(LogSearch, SpeedThresholdZeroFindsEachStop) {
    LogSearchCriteria criteria;
    criteria.useSpeed = true;
    criteria.speedKmh = 0;
    auto hits = RunSearch(
        {{atSpeed(0.2f), atSpeed(0), atSpeed(30), atSpeed(0.4f), atSpeed(0, false)}}, criteria);
    EXPECT_EQ(recordsOf(hits), (std::vector<int>{0, 3}));
}

// Loaded logs follow each other: a run goes on into the next file and ends only at a record
// that fails.
TEST(LogSearch, ARunGoesOnIntoTheNextLogFile) {
    LogSearchCriteria criteria;
    criteria.useSpeed = true;
    criteria.speedKmh = 50;
    auto hits = RunSearch({{atSpeed(60)}, {atSpeed(60), atSpeed(40), atSpeed(61)}}, criteria);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].fileIndex, 0);
    EXPECT_EQ(hits[1].fileIndex, 1);
    EXPECT_EQ(hits[1].recordIndex, 2);
}

struct AccelerationCase {
    float x, y, z;
    bool useX, useY, useZ;
    bool passes;
};
class AccelerationTest : public ::testing::TestWithParam<AccelerationCase> {};
TEST_P(AccelerationTest, EverySelectedAxisReachesItsThreshold) {
    const auto& c = GetParam();
    LogSearchRecord record;
    record.x = c.x;
    record.y = c.y;
    record.z = c.z;
    LogSearchCriteria criteria;
    criteria.useAcceleration = true;
    criteria.useX = c.useX;
    criteria.useY = c.useY;
    criteria.useZ = c.useZ;
    EXPECT_EQ(passesAcceleration(record, criteria), c.passes);
}
INSTANTIATE_TEST_SUITE_P(
    Values, AccelerationTest,
    ::testing::Values(AccelerationCase{0, 0, 1.404f, false, false, true, true},    // |Z-1| -> 0.40
                      AccelerationCase{0.3949f, 0, 1, true, false, false, false},  // 0.39
                      AccelerationCase{-0.5f, 0, 1, true, false, false, true},     // absolute
                      AccelerationCase{0.5f, 0.1f, 1, true, true, false, false},   // both needed
                      AccelerationCase{0.5f, 0.5f, 1, false, false, false, false}));  // none chosen

TEST(LogSearch, BothCriteriaListEveryRecordPassingBoth) {
    LogSearchCriteria criteria;
    criteria.useSpeed = true;
    criteria.speedKmh = 50;
    criteria.useAcceleration = true;
    criteria.useX = true;
    std::vector<LogSearchRecord> records{atSpeed(60), atSpeed(60), atSpeed(40), atSpeed(60)};
    records[0].x = records[1].x = records[2].x = 0.5f;
    EXPECT_EQ(recordsOf(RunSearch({records}, criteria)), (std::vector<int>{0, 1}));
}

TEST(LogSearch, NoLogsListNothing) {
    LogSearchCriteria criteria;
    criteria.useSpeed = true;
    EXPECT_TRUE(RunSearch({}, criteria).empty());
}

TEST(LogSearch, ThresholdTexts) {
    EXPECT_DOUBLE_EQ(*parseThreshold("0.40"), 0.4);
    EXPECT_DOUBLE_EQ(*parseThreshold("80 "), 80);
    EXPECT_FALSE(parseThreshold(""));
    EXPECT_FALSE(parseThreshold("fast"));
    EXPECT_FALSE(parseThreshold("-1"));
}

// The pane's own default "0.40" under a decimal-comma locale (the test command generates
// de_DE.UTF-8), and a comma as such a user types it.
TEST(LogSearch, ThresholdTextsReadTheSameUnderADecimalCommaLocale) {
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    const std::optional<double> point = parseThreshold("0.40");
    const std::optional<double> comma = parseThreshold(" 0,40");
    const std::optional<double> both = parseThreshold("1,000.5");
    setlocale(LC_ALL, "C");
    ASSERT_TRUE(point);
    EXPECT_DOUBLE_EQ(*point, 0.4);
    ASSERT_TRUE(comma);
    EXPECT_DOUBLE_EQ(*comma, 0.4);
    EXPECT_FALSE(both);
}

TEST(LogSearch, HitTimeText) {
    test::setTimeZone("UTC0");
    auto seconds = localSecondsFromSystemTime(SYSTEMTIME{2026, 1, 0, 2, 3, 4, 5, 0});
    ASSERT_TRUE(seconds);
    EXPECT_EQ(hitTimeText(*seconds * 1000), "2026/01/02 03:04:05");
}

}  // namespace
}  // namespace dl
