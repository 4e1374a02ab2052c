// The sample-card log writer: sentences, checksums, order, file name.
#include "samplecard/NmeaLogWriter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/TestSupport.h"
#include "formats/NmeaFields.h"

namespace dl {
namespace {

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

    static std::vector<samplecard::LogSample> drive(int seconds) {
        samplecard::DriveOptions options;
        options.start = {2012, 5, 2, 1, 10, 20, 30, 0};
        options.seconds = seconds;
        return samplecard::makeDriveSamples(options);
    }
};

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
    EXPECT_EQ(lines[0].substr(0, 50), "$GPGGA,012030.000,3512.3456,S,12658.6800,E,1,08,0.");
    EXPECT_EQ(lines[2].substr(0, 17), "$GPGSV,2,1,05,02,");
    EXPECT_EQ(lines[3].substr(0, 17), "$GPGSV,2,2,05,14,");
    EXPECT_EQ(lines[4].substr(0, 67),
              "$GPRMC,012030.000,A,3512.3456,S,12658.6800,E,10.00,45.0,010512,,,A*");
    EXPECT_EQ(lines[5].substr(0, 40), "$TQDRL,0,0,-12,0,1000,102030,010512,0,30");
}

TEST_F(NmeaLogWriterTest, DriveStaysPlausible) {
    std::vector<samplecard::LogSample> samples = drive(900);
    double maxSpeed = 0;
    int stoppedSeconds = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        maxSpeed = std::max(maxSpeed, samples[i].speedKmh);
        stoppedSeconds += samples[i].speedKmh == 0;
        EXPECT_LT(std::abs(samples[i].speedKmh - samples[i - 1].speedKmh), 15.0) << i;
        EXPECT_LT(std::abs(samples[i].accelX), 600) << i;
        EXPECT_LT(std::abs(samples[i].accelY), 600) << i;
    }
    EXPECT_GT(maxSpeed, 40);
    EXPECT_LT(maxSpeed, 70);
    EXPECT_GT(stoppedSeconds, 30);
    EXPECT_NEAR(samples.back().latitude, samples.front().latitude, 0.2);
}

TEST_F(NmeaLogWriterTest, WritesTheCatalogueFileName) {
    test::TempDir dir;
    std::vector<samplecard::LogSample> samples = drive(3);
    std::string path = samplecard::writeNmeaLog(dir.path(), 7, samples);
    EXPECT_EQ(path, dir.file("0007,2012.05.01.10.20.30.log"));
    EXPECT_EQ(test::readFile(path), samplecard::nmeaLogText(samples));
    EXPECT_EQ(samplecard::writeNmeaLog(dir.file("0007,2012.05.01.10.20.30.log/sub"), 7, samples),
              "");
}

}  // namespace
}  // namespace dl
