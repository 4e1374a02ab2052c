// drivlook-cli export-gpx and export-csv as a user runs them: the GPX read back by GDAL's
// ogrinfo and by GPSBabel, the CSV by Python's csv module.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ExternalTools.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "export/CsvTable.h"
#include "platform/FileSearch.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// A card with a 3 s G-sensor event at 10:00:30 (UTC+9), 15 fps, whose trigger comes after
// one second, and in its log folder a log of 60 s from 10:00:00 with no fix for seconds 10 to
// 14 and the record kind field set at 20 to 22 (1) and at 50 and 51 (2).
struct TelemetryCard {
    test::TempDir dir, config;
    std::string env = "XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9";
    std::string log;
    double firstSpeedKmh = 0;

    TelemetryCard() {
        test::setTimeZone("UTC-9");
        auto samples =
            samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0), 60);
        for (int second = 10; second < 15; ++second)
            samples[size_t(second)].gpsValid = false;
        for (int second : {20, 21, 22})
            samples[size_t(second)].recordKind = 1;
        for (int second : {50, 51})
            samples[size_t(second)].recordKind = 2;
        firstSpeedKmh = samples[0].speedKmh;
        samplecard::PlannedRecording event;
        event.event = true;
        event.entryNumber = 4;
        event.start = samplecard::makeLocalTime(2012, 5, 1, 10, 0, 30);
        event.durationSeconds = 3;
        event.channels = {0, 2};
        event.eventKind = 1;
        event.triggerSecond = 1;
        samplecard::CardPlan plan;
        plan.recordings.push_back(event);
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 15;
        EXPECT_TRUE(samplecard::writeCard(dir.file("card"), plan, options));
        log = samplecard::writeNmeaLog(dir.file("card/log"), 1, samples);
    }
    test::CliResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR});
        return test::runCli(env, arguments);
    }
};

// The rows GPSBabel's unicsv writer makes of a GPX file's tracks (-t) or waypoints (-w),
// header first.
std::vector<std::string> gpsbabelRows(const std::string& path, const char* what) {
    test::CommandResult result = test::runCommand(std::string("gpsbabel ") + what + " -i gpx -f " +
                                                  test::shellQuote(path) + " -o unicsv,utc=0 -F -");
    std::vector<std::string> rows;
    std::stringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line.substr(0, line.find_last_not_of("\r") + 1));
    return rows;
}

using test::csvRows;
using test::ogrField;

struct GpxCase {
    const char* name;
    std::vector<std::string> source;  // relative to the folder; "CARD" stands for the card
    int points;
    int waypoints;
    const char* firstTime;      // ogrinfo's form
    const char* firstWaypoint;  // its time
    bool course;                // the source has the course (logs; frames do not)
};

class ExportGpxCli : public testing::TestWithParam<GpxCase> {};

TEST_P(ExportGpxCli, TracksAndEventWaypointsReadBack) {
    TelemetryCard card;
    std::vector<std::string> arguments{"export-gpx"};
    for (const std::string& source : GetParam().source)
        arguments.push_back(source == "LOG"    ? card.log
                            : source == "CARD" ? card.dir.file("card")
                                               : source);
    std::string gpx = card.dir.file("route.gpx");
    arguments.insert(arguments.end(), {"--out", gpx, "--json"});
    test::CliResult result = card.run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["points"], GetParam().points);
    EXPECT_EQ(report["waypoints"], GetParam().waypoints);

    EXPECT_EQ(test::readKmlLayer(gpx, "track_points").featureCount, GetParam().points);
    EXPECT_EQ(test::readKmlLayer(gpx, "waypoints").featureCount, GetParam().waypoints);
    EXPECT_EQ(ogrField(gpx, "track_points", 0, "time"), GetParam().firstTime);
    EXPECT_EQ(ogrField(gpx, "waypoints", 0, "time"), GetParam().firstWaypoint);
    EXPECT_EQ(ogrField(gpx, "waypoints", 0, "type"), "G-Sensor");
    if (GetParam().course) {
        std::string extension = ogrField(gpx, "track_points", 0, "gpxtpx_TrackPointExtension");
        size_t speed = extension.find("<gpxtpx:speed>");
        ASSERT_NE(speed, std::string::npos) << extension;
        EXPECT_NEAR(std::stod(extension.substr(speed + 14)), card.firstSpeedKmh / 3.6, 0.02)
            << "metres per second";
        EXPECT_NE(extension.find("<gpxtpx:course>"), std::string::npos) << extension;
    }

    std::vector<std::string> points = gpsbabelRows(gpx, "-t");
    ASSERT_EQ(points.size(), size_t(GetParam().points) + 1);
    std::string firstTime = GetParam().firstTime;  // "2012/05/01 01:00:00+00"
    EXPECT_NE(points[1].find(firstTime.substr(0, 10) + "," + firstTime.substr(11, 8)),
              std::string::npos)
        << points[1];
    EXPECT_EQ(gpsbabelRows(gpx, "-w").size(), size_t(GetParam().waypoints) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ExportGpxCli,
    testing::Values(
        // UTC from the receiver; the seconds without a fix have no point; a waypoint where the
        // card's event recording begins.
        GpxCase{"Log", {"LOG"}, 55, 1, "2012/05/01 01:00:00+00", "2012/05/01 01:00:30+00", true},
        // One point per second of the frames, in the zone measured on the covering log; the
        // event recording covers them all.
        GpxCase{"EventRow",
                {"CARD", "--event", "0"},
                3,
                1,
                "2012/05/01 01:00:30+00",
                "2012/05/01 01:00:30+00",
                false}),
    [](const testing::TestParamInfo<GpxCase>& info) { return info.param.name; });

TEST(ExportCsvCli, OneRowPerLogRecordWithTheExpectedColumns) {
    TelemetryCard card;
    std::string csv = card.dir.file("log.csv");
    test::CliResult result = card.run({"export-csv", card.log, "--out", csv});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json rows = csvRows(csv);
    ASSERT_EQ(rows.size(), 61u);
    EXPECT_EQ(rows[0], nlohmann::json(kCsvColumns));
    EXPECT_EQ(rows[1][0], "2012-05-01T10:00:00.000+09:00");
    EXPECT_EQ(rows[1][12], "1") << "fix";
    EXPECT_EQ(rows[11][1], "") << "no position without a fix";
    EXPECT_EQ(rows[11][12], "0");
    EXPECT_EQ(rows[21][13], "") << "a record kind is no event";
    EXPECT_EQ(rows[21][14], "1");
    EXPECT_EQ(rows[51][14], "2");
    EXPECT_EQ(rows[1][14], "0");
    for (int second : {30, 31, 32})
        EXPECT_EQ(rows[size_t(second) + 1][13], "G-Sensor") << "the event recording's second";
    EXPECT_EQ(rows[34][13], "");
    EXPECT_EQ(rows[1][8], "") << "logs have no car signals";
}

TEST(ExportCsvCli, OneRowPerFrameOfAnEventRow) {
    TelemetryCard card;
    std::string csv = card.dir.file("event.csv");
    test::CliResult result =
        card.run({"export-csv", card.dir.file("card"), "--event", "0", "--out", csv});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json rows = csvRows(csv);
    ASSERT_EQ(rows.size(), 46u);
    EXPECT_EQ(rows[1][0], "2012-05-01T10:00:30.000+09:00");
    EXPECT_EQ(rows[2][0], "2012-05-01T10:00:30.066+09:00");
    EXPECT_EQ(rows[1][13], "G-Sensor") << "the event recording covers every frame";
    EXPECT_EQ(rows[45][13], "G-Sensor");
    EXPECT_EQ(rows[15][14], "0");
    EXPECT_EQ(rows[16][14], "1") << "the frame's trigger field from frame 15 on";
    for (int column : {8, 9, 10, 11})
        EXPECT_TRUE(rows[1][size_t(column)] == "0" || rows[1][size_t(column)] == "1");
}

// A card written by a recorder whose clock is set to UTC-4: its log of 120 s from 10:20:00
// carries the record kind field 1 on most seconds and 2 on five; a switch event at 10:20:40
// (3 s) lies inside the log, a G-sensor event at 11:30:00 outside every log. The exports
// must read the same wherever the computer is.
struct ZoneCard {
    test::TempDir dir, config;
    std::string log;

    ZoneCard() {
        test::setTimeZone("UTC+4");
        samplecard::CardPlan plan;
        samplecard::PlannedRecording switchEvent;
        switchEvent.event = true;
        switchEvent.entryNumber = 4;
        switchEvent.start = samplecard::makeLocalTime(2012, 5, 1, 10, 20, 40);
        switchEvent.durationSeconds = 3;
        switchEvent.channels = {0};
        switchEvent.eventKind = 2;
        switchEvent.triggerSecond = 1;
        samplecard::PlannedRecording lonelyEvent = switchEvent;
        lonelyEvent.entryNumber = 5;
        lonelyEvent.start = samplecard::makeLocalTime(2012, 5, 1, 11, 30, 0);
        lonelyEvent.eventKind = 1;
        plan.recordings = {switchEvent, lonelyEvent};
        EXPECT_TRUE(samplecard::writeCard(dir.file("card"), plan, {}));
        auto samples =
            samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 0), 120);
        for (size_t second = 0; second < samples.size(); ++second)
            samples[second].recordKind = second >= 70 && second < 75 ? 2 : 1;
        log = samplecard::writeNmeaLog(dir.file("card/log"), 1, samples);
    }
    test::CliResult run(const std::string& tz, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR});
        return test::runCli("XDG_CONFIG_HOME=" + config.path() + " TZ=" + tz, arguments);
    }
};

class RecorderZoneCsv : public testing::TestWithParam<const char*> {};

// The event column names only the seconds an event recording covers; the record kind field
// has its own column.
TEST_P(RecorderZoneCsv, LogRowsNameTheCoveringEventAndKeepTheRecordKind) {
    ZoneCard card;
    const std::string csv = card.dir.file("log.csv");
    test::CliResult result = card.run(GetParam(), {"export-csv", card.log, "--out", csv});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json rows = csvRows(csv);
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(rows[0][13], "event");
    EXPECT_EQ(rows[0][14], "record_kind");
    EXPECT_EQ(rows[1][0], "2012-05-01T10:20:00.000-04:00");
    for (size_t second = 0; second < 120; ++second) {
        const nlohmann::json& row = rows[second + 1];
        EXPECT_EQ(row[13], second >= 40 && second <= 42 ? "Switch" : "") << second;
        EXPECT_EQ(row[14], second >= 70 && second < 75 ? "2" : "1") << second;
    }
}

// A recording's times carry the zone measured on the log that covers it; without such a log
// they are the recorder's local readings without an offset, and the command says so.
TEST_P(RecorderZoneCsv, RecordingTimesCarryTheRecorderZone) {
    ZoneCard card;
    const std::string covered = card.dir.file("covered.csv"), lonely = card.dir.file("lonely.csv");
    test::CliResult first = card.run(
        GetParam(), {"export-csv", card.dir.file("card"), "--event", "0", "--out", covered});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    nlohmann::json rows = csvRows(covered);
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "2012-05-01T10:20:40.000-04:00");
    EXPECT_EQ(rows[1][13], "Switch");
    EXPECT_EQ(first.out.find("Zone unknown"), std::string::npos) << first.out;

    test::CliResult second = card.run(
        GetParam(), {"export-csv", card.dir.file("card"), "--event", "1", "--out", lonely});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    rows = csvRows(lonely);
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "2012-05-01T11:30:00.000");
    EXPECT_EQ(rows[1][13], "G-Sensor");
    EXPECT_NE(second.out.find("Zone unknown: no log covers this recording"), std::string::npos)
        << second.out;

    const std::string gpx = card.dir.file("covered.gpx");
    ASSERT_EQ(
        card.run(GetParam(), {"export-gpx", card.dir.file("card"), "--event", "0", "--out", gpx})
            .exitCode,
        0);
    EXPECT_EQ(ogrField(gpx, "track_points", 0, "time"), "2012/05/01 14:20:40+00");
}

INSTANTIATE_TEST_SUITE_P(ComputerZones, RecorderZoneCsv, testing::Values("UTC", "Asia/Tokyo"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "UTC" ? "Utc" : "Tokyo";
                         });

// Texts with commas, quotes and line breaks come back as they were.
TEST(CsvTable, QuotedFieldsReadBackByACsvReader) {
    test::TempDir dir;
    TelemetryTrack track;
    for (int kind : {1, 2, 4}) {
        TelemetryRow row;
        row.recorderMs = 1335866400000 + kind * 1000;
        row.zoneMinutes = 330;
        row.eventKind = kind;
        track.rows.push_back(row);
    }
    const std::map<int, std::string> names{
        {1, "Stoß, \"hart\""}, {2, "line\r\nbreak"}, {4, "plain"}};
    std::string path = dir.file("quoted.csv");
    test::writeFile(path, csvTable({track}, [&names](int kind) { return names.at(kind); }));
    nlohmann::json rows = csvRows(path);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][13], names.at(1));
    EXPECT_EQ(rows[2][13], names.at(2));
    EXPECT_EQ(rows[3][13], names.at(4));
    EXPECT_EQ(rows[1][0], "2012-05-01T10:00:01.000+05:30");
}

TEST(ExportTelemetryCli, ExistingFilesNeedOverwriteAndMissingLogsAreNamed) {
    TelemetryCard card;
    std::string out = card.dir.file("old.gpx");
    test::writeFile(out, "old");
    test::CliResult refused = card.run({"export-gpx", card.log, "--out", out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(test::readFile(out), "old");
    test::CliResult missing =
        card.run({"export-csv", card.dir.file("none.log"), "--out", card.dir.file("x.csv")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find(card.dir.file("none.log")), std::string::npos);
    EXPECT_FALSE(isRegularFile(card.dir.file("x.csv")));
}

}  // namespace
}  // namespace dl
