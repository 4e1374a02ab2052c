// drivlook-cli --gps-time as a user meets it: on a card whose recorder clock is off by a
// known error, the time the digits show while playing, a still's name and comment, the
// GPX and CSV of a recording, the KML of its log, a log's records and a printed sheet all
// carry the corrected time, read back with real readers (ogrinfo, Python's csv, exiftool,
// pdftotext); without the option they carry the recorder's own.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/CFormat.h"
#include "platform/FileSearch.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

struct GpsTimeCase {
    const char* name;
    const char* timeZone;  // POSIX TZ of the recorder's zone
    int zoneMinutes;
    SYSTEMTIME start;       // the recording on the recorder's clock
    int clockErrorSeconds;  // the recorder's clock ahead of the true time
    bool gpsTime;           // --gps-time
};

// The fields alone: the table is built before a test sets its zone.
SYSTEMTIME at(int year, int month, int day, int hour, int minute, int second) {
    return {uint16_t(year),   uint16_t(month),  0, uint16_t(day), uint16_t(hour),
            uint16_t(minute), uint16_t(second), 0};
}

class GpsTimeCli : public testing::TestWithParam<GpsTimeCase> {
  protected:
    void SetUp() override {
        const GpsTimeCase& c = GetParam();
        test::setTimeZone(c.timeZone);
        env_ = "XDG_CONFIG_HOME=" + config_.path() + " TZ=" + c.timeZone;
        ASSERT_TRUE(samplecard::writeCard(
            card_.path(), samplecard::clockedEventPlan(c.start, c.clockErrorSeconds),
            samplecard::smallPictureCard()));
        logs_ = findEntries(card_.file("log"), "*.log");
        ASSERT_EQ(logs_.size(), 1u);
    }

    // A recorder time moved by ms, then (when shown) by the correction.
    SYSTEMTIME shiftedBy(const SYSTEMTIME& time, int64_t ms, bool shown) const {
        const int64_t error = shown && GetParam().gpsTime ? GetParam().clockErrorSeconds * 1000 : 0;
        return samplecard::localTimeAt(samplecard::localMillisOf(time) + ms - error);
    }
    // The time shown of the recording's start.
    SYSTEMTIME shownStart() const { return shiftedBy(GetParam().start, 0, true); }

    test::CliResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR});
        if (GetParam().gpsTime) arguments.push_back("--gps-time");
        return test::runCli(env_, arguments);
    }

    test::TempDir card_, out_, config_;
    std::string env_;
    std::vector<std::string> logs_;
};

std::string dotted(const SYSTEMTIME& t) {
    return formatC("%.4d.%.2d.%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond);
}

TEST_P(GpsTimeCli, PlayShowsTheCorrectedTimeInTheDigits) {
    test::CliResult result =
        run({"play", card_.path(), "--event", "0", "--step", "next", "--count", "1", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json first = nlohmann::json::parse(result.out.substr(0, result.out.find('\n')));
    EXPECT_EQ(first["shownTime"], dotted(shownStart()));
    EXPECT_EQ(first["playTime"], dotted(GetParam().start)) << "the clock keeps the recording's";
    EXPECT_EQ(first.contains("timeNote"), GetParam().gpsTime);
}

TEST_P(GpsTimeCli, AStillIsNamedByTheCorrectedTimeAndSaysSo) {
    test::CliResult result = run({"stills", card_.path(), "--event", "0", "--current", "--from",
                                  dotted(GetParam().start), "--out", out_.path()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const SYSTEMTIME t = shownStart();
    const std::string name = formatC("%.4d.%.2d.%.2d. %.2d.%.2d.%.2d.00_cam1.jpg", t.wYear,
                                     t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    ASSERT_TRUE(isRegularFile(out_.file(name))) << name;
    test::CommandResult comment =
        test::runCommand("exiftool -a -s3 -Comment " + test::shellQuote(out_.file(name)));
    EXPECT_EQ(comment.out.find("GPS-corrected times") != std::string::npos, GetParam().gpsTime)
        << comment.out;
}

TEST_P(GpsTimeCli, GpxAndCsvOfTheRecordingCarryTheCorrectedTime) {
    const std::string gpx = out_.file("event.gpx"), csv = out_.file("event.csv");
    ASSERT_EQ(run({"export-gpx", card_.path(), "--event", "0", "--out", gpx}).exitCode, 0);
    ASSERT_EQ(run({"export-csv", card_.path(), "--event", "0", "--out", csv}).exitCode, 0);
    const SYSTEMTIME local = shownStart();
    const SYSTEMTIME utc = samplecard::localTimeAt(samplecard::localMillisOf(local) -
                                                   GetParam().zoneMinutes * 60000LL);
    EXPECT_EQ(test::ogrField(gpx, "track_points", 0, "time"),
              formatC("%.4d/%.2d/%.2d %.2d:%.2d:%.2d+00", utc.wYear, utc.wMonth, utc.wDay,
                      utc.wHour, utc.wMinute, utc.wSecond));
    nlohmann::json rows = test::csvRows(csv);
    ASSERT_GT(rows.size(), 1u);
    const int zone = GetParam().zoneMinutes;
    EXPECT_EQ(rows[1][0],
              formatC("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.000%c%.2d:%.2d", local.wYear, local.wMonth,
                      local.wDay, local.wHour, local.wMinute, local.wSecond, zone < 0 ? '-' : '+',
                      std::abs(zone) / 60, std::abs(zone) % 60));
    // The document says what was done to its times.
    EXPECT_EQ(test::readFile(gpx).find("GPS-corrected times") != std::string::npos,
              GetParam().gpsTime);
}

TEST_P(GpsTimeCli, TheLogsRecordsAndKmlPointersCarryTheCorrectedTime) {
    test::CliResult log = run({"log", logs_.front(), "--json"});
    ASSERT_EQ(log.exitCode, 0) << log.err;
    nlohmann::json records = nlohmann::json::parse(log.out)["records"];
    ASSERT_GT(records.size(), 5u);
    EXPECT_EQ(records[5]["time"], dotted(shownStart())) << "the log starts 5 s before";

    const std::string kml = out_.file("route.kml");
    ASSERT_EQ(run({"export-kml", logs_.front(), "--out", kml}).exitCode, 0);
    const SYSTEMTIME first = shiftedBy(GetParam().start, -5000, true);
    EXPECT_EQ(test::ogrField(kml, "Pointer", 1, "Name"),
              formatC("%.2d:%.2d:%.2d", first.wHour, first.wMinute, first.wSecond));
}

TEST_P(GpsTimeCli, APrintedSheetShowsTheCorrectedTime) {
    const std::string pdf = out_.file("sheet.pdf");
    test::CliResult result = run({"print", card_.path(), "--event", "0", "--pdf", pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string text = test::pdfText(pdf);
    const SYSTEMTIME t = shownStart();
    EXPECT_NE(text.find(formatC("%d.%.2d.%.2d(", t.wYear, t.wMonth, t.wDay)), std::string::npos)
        << text;
    EXPECT_NE(text.find(formatC("%.2d:%.2d:%.2d", t.wHour, t.wMinute, t.wSecond)),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("GPS-correctedtimes") != std::string::npos, GetParam().gpsTime) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, GpsTimeCli,
    testing::Values(GpsTimeCase{"TokyoFast", "UTC-9", 540, at(2012, 5, 1, 10, 20, 30), 37, true},
                    GpsTimeCase{"TokyoFastWithoutTheOption", "UTC-9", 540,
                                at(2012, 5, 1, 10, 20, 30), 37, false},
                    // The correction takes the time back over midnight and the year's end.
                    GpsTimeCase{"IndiaFastAcrossMidnight", "IST-5:30", 330,
                                at(2013, 1, 1, 0, 0, 10), 37, true},
                    GpsTimeCase{"NewfoundlandSlowAcrossMidnight", "NST3:30", -210,
                                at(2012, 6, 30, 23, 59, 58), -5, true}),
    [](const testing::TestParamInfo<GpsTimeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
