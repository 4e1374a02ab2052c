// The sample-card log writer: sentences, checksums, order, file name.
#include "samplecard/NmeaLogWriter.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "formats/CInfoLogFile.h"
#include "formats/NmeaFields.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

// Splits text into lines that must each end in CR LF. A trailing fragment without CR LF fails the
// test and is dropped, so the loop cannot run past it.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

class NmeaLogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("KST-9"); }

    // Builds `seconds` one-second samples of the sample drive, starting at 2012-05-01 10:20:30
    // local.
    static std::vector<samplecard::LogSample> drive(int seconds) {
        return samplecard::makeDriveSamples({2012, 5, 2, 1, 10, 20, 30, 0}, seconds);
    }
};

// Every line must carry a valid checksum. A group must open with `$GPGGA`, both at the start and
// after each `$TQDRL`. `$TQDRL` must follow `$GPRMC` and pass `IsValidDrlSentence`. Counting
// `$TQDRL` lines gives one group per second.
TEST_F(NmeaLogWriterTest, EverySecondIsAChecksummedGroupClosedByTqdrl) {
    std::vector<std::string> lines = crlfLines(samplecard::nmeaLogText(drive(120)));
    int seconds = 0;
    std::string previousName;
    for (const std::string& line : lines) {
        EXPECT_TRUE(hasValidChecksum(line)) << line;
        EXPECT_LT(line.size(), 83u) << line;  // NMEA's longest sentence with CR LF
        std::string name = line.substr(0, 6);
        if (previousName.empty() || previousName == "$TQDRL") {
            EXPECT_EQ(name, "$GPGGA");
        }
        if (name == "$TQDRL") {
            EXPECT_EQ(previousName, "$GPRMC");
            EXPECT_TRUE(IsValidDrlSentence(line)) << line;
            ++seconds;
        }
        previousName = name;
    }
    // 120 groups for 120 seconds, and the text ends with a `$TQDRL` line, so no group is left
    // open.
    EXPECT_EQ(seconds, 120);
    EXPECT_EQ(previousName, "$TQDRL");
}

TEST_F(NmeaLogWriterTest, SentencesOfOneSecond) {
    samplecard::LogSample sample;
    sample.time = {2012, 5, 2, 1, 10, 20, 30, 0};
    sample.latitude = -35.20576;
    sample.longitude = 126.978;
    sample.speedKmh = 18.52;
    sample.courseDeg = 45;
    sample.altitudeM = 38.5;
    sample.satellitesInView = 5;
    sample.accelX = -12;
    sample.drl9 = 300;
    std::vector<std::string> lines = crlfLines(samplecard::nmeaSecond(sample));
    ASSERT_EQ(lines.size(), 6u);
    // The GGA and RMC times show 01:20:30, the sample's 10:20:30 local time in UTC+9 taken back to
    // UTC. Latitude -35.20576 is written as 3512.3456,S.
    EXPECT_EQ(lines[0].substr(0, 50), "$GPGGA,012030.000,3512.3456,S,12658.6800,E,1,08,0.");
    EXPECT_EQ(lines[2].substr(0, 17), "$GPGSV,2,1,05,02,");
    EXPECT_EQ(lines[3].substr(0, 17), "$GPGSV,2,2,05,14,");
    // 18.52 km/h appears as 10.00 knots (18.52 / 1.852).
    EXPECT_EQ(lines[4].substr(0, 67),
              "$GPRMC,012030.000,A,3512.3456,S,12658.6800,E,10.00,45.0,010512,,,A*");
    // The DRL sentence carries the local time 102030, and `accelX` -12 appears as its third field.
    EXPECT_EQ(lines[5].substr(0, 40), "$TQDRL,0,0,-12,0,1000,102030,010512,0,30");
}

// The name is the entry number padded to four digits, then the start time. A target folder whose
// parent is an existing regular file cannot be created, so the writer returns an empty path.
TEST_F(NmeaLogWriterTest, WritesTheCatalogueFileName) {
    test::TempDir dir;
    std::vector<samplecard::LogSample> samples = drive(3);
    std::string path = samplecard::writeNmeaLog(dir.path(), 7, samples);
    EXPECT_EQ(path, dir.file("0007,2012.05.01.10.20.30.log"));
    EXPECT_EQ(test::readFile(path), samplecard::nmeaLogText(samples));
    EXPECT_EQ(samplecard::writeNmeaLog(dir.file("0007,2012.05.01.10.20.30.log/sub"), 7, samples),
              "");
}

// Reads the sample card's one log back through `CInfoLogFile`, which holds one record per second.
// Three seconds, including the last, are compared with the route the sample drive defines.
TEST_F(NmeaLogWriterTest, SampleCardLogFollowsTheSampleDrive) {
    test::TempDir dir;
    samplecard::CardPlan plan = samplecard::makeSampleCard(dir.path());
    ASSERT_EQ(plan.logs.size(), 1u);
    const samplecard::PlannedLog& planned = plan.logs[0];
    CInfoLogFile log;
    NullWorkerHost host;
    ASSERT_EQ(log.Load(dir.file("log/0001,2012.05.01.10.20.30.log"), host, 2),
              CInfoLogFile::kLoadDone);
    ASSERT_EQ(log.recordCount(), planned.durationSeconds);
    for (int second : {0, 70, planned.durationSeconds - 1}) {
        // Record times are local milliseconds: the planned start plus 1000 ms per elapsed second.
        int64_t localMillis = samplecard::localMillisOf(planned.start) + second * 1000LL;
        samplecard::RoutePoint point = samplecard::sampleRoutePoint(localMillis);
        const LogRecord& record = log.records()[size_t(second)];
        EXPECT_EQ(record.time, localMillis);
        EXPECT_EQ(record.valid, 1);
        EXPECT_NEAR(record.latitude, point.latitudeDeg, 1e-5);
        EXPECT_NEAR(record.longitude, point.longitudeDeg, 1e-5);
        EXPECT_NEAR(record.speed, point.speedKmh, 0.01);
    }
}

}  // namespace
}  // namespace dl
