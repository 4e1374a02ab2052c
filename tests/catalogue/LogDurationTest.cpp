/*
 * Tests GetLogDuration on NMEA logs written from generated drive samples, one a second starting at
 * 10:20:30 local time. Each case writes a temporary log, with its $TQDRL lines removed in one
 * case, and compares the returned text. Under a minute it reads in seconds, otherwise in rounded
 * minutes capped at sixty. A log with no valid time, or a missing file, reads 0 Min.
 */
#include "catalogue/LogDuration.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/TestSupport.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

struct LogDurationCase {
    const char* name;
    int seconds;   // one "$TQDRL" a second
    bool dropDrl;  // every "$TQDRL" line removed
    const char* text;
};

void PrintTo(const LogDurationCase& c, std::ostream* out) {
    *out << c.name;
}

class LogDurationTest : public ::testing::TestWithParam<LogDurationCase> {
  protected:
    LogDurationTest() { test::setTimeZone("KST-9"); }
    test::TempDir dir;
};

// Keeps every line that does not begin with $TQDRL; rfind at position 0 tests the prefix only.
std::string withoutDrlLines(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("$TQDRL", 0) != 0) kept += line + "\n";
    return kept;
}

TEST_P(LogDurationTest, FirstToLastValidTimeAtMostAnHour) {
    auto samples = samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30),
                                                GetParam().seconds);
    std::string path = dir.file("0001,2012.05.01.10.20.30.log");
    std::string text = samplecard::nmeaLogText(samples);
    test::writeFile(path, GetParam().dropDrl ? withoutDrlLines(text) : text);
    // 45 samples lie 44 s apart from first to last yet read 45 Sec, so both end seconds are
    // counted.
    EXPECT_EQ(GetLogDuration(path, LanguageTable()), GetParam().text);
}

// 89 s rounds down to 1 Min and 90 s up to 2 Min; 3700 samples would pass the hour and are capped
// at 60 Min.
INSTANTIATE_TEST_SUITE_P(Cases, LogDurationTest,
                         ::testing::Values(LogDurationCase{"FortyFourSecondsApart", 45, false,
                                                           "45 Sec"},
                                           LogDurationCase{"EightyNineSeconds", 89, false, "1 Min"},
                                           // Minutes are rounded to the nearest one.
                                           LogDurationCase{"NinetySeconds", 90, false, "2 Min"},
                                           // Times run on past the hour: limited to 3600 s.
                                           LogDurationCase{"PastTheHour", 3700, false, "60 Min"},
                                           LogDurationCase{"NoValidSentence", 60, true, "0 Min"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogDuration, MissingFileReadsAsZeroMinutes) {
    // A file that cannot be opened reads as 0 Min rather than failing.
    EXPECT_EQ(GetLogDuration("/nonexistent/1,2012.05.01.10.20.30.log", LanguageTable()), "0 Min");
}

}  // namespace
}  // namespace dl
