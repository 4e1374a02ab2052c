// Field parsing of the log's sentences: fields, times, positions, numbers, checksums.
#include "formats/NmeaFields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "common/TestSupport.h"
#include "samplecard/NmeaLogWriter.h"

namespace dl {
namespace {

// "KST-9" is the POSIX form of UTC+9. The DRL parsers return local milliseconds, so every expected
// value below depends on it.
class NmeaFieldsTest : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("KST-9"); }
};

// Puts the time in field 6 and the date in field 7, counting `$TQDRL` as field 0. The `*00`
// checksum is not the real XOR, so these parsers are shown not to check it.
std::string drlSentence(const std::string& time, const std::string& date) {
    return "$TQDRL,0,1,12,-34,1002," + time + "," + date + ",5,300*00";
}

// Time lands in field 1 and date in field 9, with position and speed fixed. The `*00` checksum is
// again not a real one.
std::string rmcSentence(const std::string& time, const std::string& date) {
    return "$GPRMC," + time + ",A,3734.0000,N,12658.6800,E,10.00,45.0," + date + ",,,A*00";
}

// Places latitude, N/S, longitude and E/W in fields 3 to 6, with a fixed time and date.
std::string rmcPosition(const std::string& lat, const std::string& ns, const std::string& lon,
                        const std::string& ew) {
    return "$GPRMC,012030.000,A," + lat + "," + ns + "," + lon + "," + ew +
           ",10.00,45.0,010512,,,A*00";
}

// --- NmeaField ---------------------------------------------------------------------------

struct FieldRow {
    const char* sentence;
    // The field number, counted from 0 at the sentence name.
    int n;
    const char* expected;
};

class NmeaFieldTable : public ::testing::TestWithParam<FieldRow> {};

TEST_P(NmeaFieldTable, TextBetweenSeparators) {
    EXPECT_EQ(NmeaField(GetParam().sentence, GetParam().n), GetParam().expected);
}

// A `*` also ends a field, so field 3 of the first sentence is the checksum text "7F". A number
// past the last field, a negative number and an empty sentence all give "". Two adjacent commas
// give an empty field.
INSTANTIATE_TEST_SUITE_P(
    Fields, NmeaFieldTable,
    ::testing::Values(FieldRow{"$GPRMC,a,b*7F", 0, "$GPRMC"}, FieldRow{"$GPRMC,a,b*7F", 1, "a"},
                      FieldRow{"$GPRMC,a,b*7F", 2, "b"}, FieldRow{"$GPRMC,a,b*7F", 3, "7F"},
                      FieldRow{"$GPRMC,a,b*7F", 4, ""}, FieldRow{"$GPRMC,,x", 1, ""},
                      FieldRow{"$GPRMC,,x", 2, "x"}, FieldRow{"", 0, ""},
                      FieldRow{"$X,y", -1, ""}));

// --- ParseDrlTime -------------------------------------------------------------------------

struct DrlTimeRow {
    const char* time;
    const char* date;
    int64_t expectedMs;  // KST, UTC+9
};

class ParseDrlTimeTable : public NmeaFieldsTest,
                          public ::testing::WithParamInterface<DrlTimeRow> {};

// `ParseDrlTime` repairs out-of-range parts rather than rejecting them.
TEST_P(ParseDrlTimeTable, LocalMillisecondsWithRepairs) {
    EXPECT_EQ(ParseDrlTime(drlSentence(GetParam().time, GetParam().date)), GetParam().expectedMs);
}

// Worked example for the first row: 2012-05-01 10:20:30 in UTC+9 is 01:20:30 UTC, which is
// 1335835230 s since 1970. An all-zero date and time gives 0 rather than a repaired date. Empty
// fields give midnight of 2009-01-01 local, 1230735600000. Two-digit years up to 69 read as 20xx,
// and years before 2009 become 2009 with day and month kept. The 1970-01-01 row is moved one day
// on as well.
INSTANTIATE_TEST_SUITE_P(
    Times, ParseDrlTimeTable,
    ::testing::Values(DrlTimeRow{"102030", "010512", 1335835230000},    // 2012-05-01 10:20:30
                      DrlTimeRow{"000000", "000000", 0},                // no time at all
                      DrlTimeRow{"102030", "010170", 1230859230000},    // 1970-01-01 → 2009-01-02
                      DrlTimeRow{"", "", 1230735600000},                // 2009-01-01 00:00:00
                      DrlTimeRow{"102030", "000012", 1325380830000},    // day, month 0 → 1
                      DrlTimeRow{"102030", "321312", 1325380830000},    // day 32, month 13 → 1
                      DrlTimeRow{"102030", "010585", 1241140830000},    // 1985 → 2009
                      DrlTimeRow{"102030", "010569", 3134596830000},    // 2069 kept
                      DrlTimeRow{"246075", "010512", 1335798000000},    // 24:60:75 → 00:00:00
                      DrlTimeRow{"X102030", "X010512", 1335835230000},  // long fields lose 1st
                      DrlTimeRow{"X102030123", "010512", 1335835230123},
                      DrlTimeRow{"102030", "01051", 1241140830000}));  // yy "1" → 2001 → 2009

// --- DrlMillis, DrlDateTime, IsValidDrlSentence ------------------------------------------

struct DrlMillisRow {
    const char* time;
    const char* date;
    int64_t expectedMs;
};

class DrlMillisTable : public NmeaFieldsTest, public ::testing::WithParamInterface<DrlMillisRow> {};

// `DrlMillis` converts without the year and range repairs of `ParseDrlTime`. Only day or month 0
// still become 1.
TEST_P(DrlMillisTable, LocalMillisecondsWithoutRepairs) {
    EXPECT_EQ(DrlMillis(drlSentence(GetParam().time, GetParam().date)), GetParam().expectedMs);
}

// A ".123" fraction gives milliseconds. Time 25:61:30 rolls over rather than being rejected:
// 25·3600 + 61·60 + 30 = 93690 s after 2012-05-01 00:00 local, which is 2012-05-02 02:01:30. For
// "010170", year 70 reads as 2070 here, where `ParseDrlTime` treats it as 1970.
INSTANTIATE_TEST_SUITE_P(
    Times, DrlMillisTable,
    ::testing::Values(DrlMillisRow{"102030", "010512", 1335835230000},
                      DrlMillisRow{"000000", "000000", 0},
                      DrlMillisRow{"102030", "010170", 3155764830000},  // 2070, not repaired
                      DrlMillisRow{"102030", "000012", 1325380830000},  // day, month 0 → 1
                      DrlMillisRow{"102030.123", "010512", 1335835230123},
                      DrlMillisRow{"256130", "010512", 1335891690000}));  // calendar-normalised

// The SYSTEMTIME order is year, month, day of week, day, hour, minute, second, milliseconds. Hour
// 25 is kept as is and the day of week stays 0, while a day and month of 00 still come back as 1.
TEST_F(NmeaFieldsTest, DrlDateTimeReadsFieldsAsTheyStand) {
    SYSTEMTIME expected{2012, 1, 0, 1, 25, 20, 30, 456};
    EXPECT_EQ(DrlDateTime(drlSentence("252030.456", "000012")), expected);
}

// The sentence must contain a `*`, and the time and date fields must be exactly six characters
// each. A seven-character time or a five-character date fails, as does a bare name with only a
// star.
TEST(IsValidDrlSentence, NeedsStarAndSixCharacterDateAndTime) {
    EXPECT_TRUE(IsValidDrlSentence(drlSentence("102030", "010512")));
    EXPECT_FALSE(IsValidDrlSentence("$TQDRL,0,1,12,-34,1002,102030,010512,5,300"));
    EXPECT_FALSE(IsValidDrlSentence(drlSentence("1020301", "010512")));
    EXPECT_FALSE(IsValidDrlSentence(drlSentence("102030", "01051")));
    EXPECT_FALSE(IsValidDrlSentence("$TQDRL*"));
}

// --- ParseRmcTime -------------------------------------------------------------------------

struct RmcTimeRow {
    const char* time;
    const char* date;
    SYSTEMTIME expected;
};

class ParseRmcTimeTable : public NmeaFieldsTest,
                          public ::testing::WithParamInterface<RmcTimeRow> {};

// `ParseRmcTime` returns a calendar-normalised SYSTEMTIME with the day of week filled in. The hour
// is taken as written, with no conversion from UTC to the local zone.
TEST_P(ParseRmcTimeTable, CalendarNormalisedStamp) {
    EXPECT_EQ(ParseRmcTime(rmcSentence(GetParam().time, GetParam().date)), GetParam().expected);
}

// The first row shows 2012-05-01 is a Tuesday (day of week 2) and the ".250" fraction gives
// milliseconds. An all-zero date and time, with or without a fraction, gives an all-zero struct.
// Day and month 0 become 1 January 2012, a Sunday. In the last row, 25:00:00 on 31 April rolls
// over: 31 April is 1 May, and 25 hours later is 2 May 01:00, a Wednesday.
INSTANTIATE_TEST_SUITE_P(
    Times, ParseRmcTimeTable,
    ::testing::Values(RmcTimeRow{"012030.250", "010512", {2012, 5, 2, 1, 1, 20, 30, 250}},
                      RmcTimeRow{"000000.000", "000000", {}}, RmcTimeRow{"000000", "000000", {}},
                      RmcTimeRow{"012030", "000012", {2012, 1, 0, 1, 1, 20, 30, 0}},
                      RmcTimeRow{"250000", "310412", {2012, 5, 3, 2, 1, 0, 0, 0}}));

// --- ParseLatitude, ParseLongitude --------------------------------------------------------

struct PositionRow {
    const char* lat;
    const char* ns;
    const char* lon;
    const char* ew;
    double latitude;
    double longitude;
};

class PositionTable : public ::testing::TestWithParam<PositionRow> {};

// Both coordinates are parsed from one sentence, so each row checks latitude and longitude
// together.
TEST_P(PositionTable, DecimalDegrees) {
    const PositionRow& row = GetParam();
    std::string sentence = rmcPosition(row.lat, row.ns, row.lon, row.ew);
    EXPECT_NEAR(ParseLatitude(sentence), row.latitude, 1e-9);
    EXPECT_NEAR(ParseLongitude(sentence), row.longitude, 1e-9);
}

// Fields read as degrees and minutes: 3512.3456 is 35 + 12.3456/60 = 35.20576. S and W make the
// result negative, and a leading minus in the number itself is ignored. Digits beyond four decimal
// places do not change the result at 1e-9. An empty hemisphere or an empty number gives 0. Fields
// with no decimal point, "35" and "126", come back as whole degrees.
INSTANTIATE_TEST_SUITE_P(
    Positions, PositionTable,
    ::testing::Values(PositionRow{"3512.3456", "N", "12658.6800", "E", 35.20576, 126.978},
                      PositionRow{"3512.3456", "S", "12658.6800", "W", -35.20576, -126.978},
                      PositionRow{"-3512.3456", "N", "-12658.6800", "E", 35.20576, 126.978},
                      PositionRow{"3512.34567", "N", "12658.68009", "E", 35.20576, 126.978},
                      PositionRow{"3512.3456", "", "12658.6800", "", 0, 0},
                      PositionRow{"", "N", "", "E", 0, 0},
                      PositionRow{"35", "N", "126", "E", 35, 126},
                      PositionRow{"0000.0000", "N", "00000.0000", "E", 0, 0}));

// --- numbers and checksums ----------------------------------------------------------------

TEST(FieldNumbers, ReadLikeTheCLibraryButBounded) {
    // `fieldInt` reads like `atoi`: an optional sign, then digits up to the first non-digit, with
    // no digits giving 0. Values beyond the int range clamp to INT_MAX or INT_MIN instead of
    // overflowing.
    EXPECT_EQ(fieldInt("12"), 12);
    EXPECT_EQ(fieldInt("-7"), -7);
    EXPECT_EQ(fieldInt("+5"), 5);
    EXPECT_EQ(fieldInt("12abc"), 12);
    EXPECT_EQ(fieldInt(""), 0);
    EXPECT_EQ(fieldInt("abc"), 0);
    EXPECT_EQ(fieldInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(fieldInt("-99999999999999999999"), INT_MIN);
    // `fieldDouble` reads a leading number and ignores trailing text. "nan", "inf" and an
    // overflowing exponent all give 0 instead of a non-finite value.
    EXPECT_DOUBLE_EQ(fieldDouble("10.5"), 10.5);
    EXPECT_DOUBLE_EQ(fieldDouble("-3.25"), -3.25);
    EXPECT_DOUBLE_EQ(fieldDouble("+2"), 2);
    EXPECT_DOUBLE_EQ(fieldDouble("7.5xyz"), 7.5);
    EXPECT_DOUBLE_EQ(fieldDouble(""), 0);
    EXPECT_DOUBLE_EQ(fieldDouble("nan"), 0);
    EXPECT_DOUBLE_EQ(fieldDouble("inf"), 0);
    EXPECT_DOUBLE_EQ(fieldDouble("1e999"), 0);
}

// `nmeaSentence` supplies a sentence whose last three characters are `*` plus two hex digits, as
// the assertion below requires.
TEST(Checksum, XorOfTheCharactersBetweenDollarAndStar) {
    std::string good = samplecard::nmeaSentence("GPRMC,012030.000,A,3512.3456,N");
    ASSERT_EQ(good.substr(good.size() - 3, 1), "*");
    std::string lower = good;
    // The whole copy is lowercased, but only its last two characters, the hex digits, are spliced
    // onto the original. So lowercase checksum digits must be accepted.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(hasValidChecksum(good));
    EXPECT_TRUE(hasValidChecksum(good.substr(0, good.size() - 2) + lower.substr(lower.size() - 2)));
    std::string wrong = good;
    // Toggling the last digit between '0' and '1' always changes it, so the checksum can no longer
    // match.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    EXPECT_FALSE(hasValidChecksum(wrong));
    // Rejected cases: one hex digit missing, the whole `*HH` suffix missing, an extra trailing
    // character, and a non-hex digit.
    EXPECT_FALSE(hasValidChecksum(good.substr(0, good.size() - 1)));
    EXPECT_FALSE(hasValidChecksum(good.substr(0, good.size() - 3)));
    EXPECT_FALSE(hasValidChecksum(good + "0"));
    EXPECT_FALSE(hasValidChecksum("$GPRMC*G0"));
}

}  // namespace
}  // namespace dl
