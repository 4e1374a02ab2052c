// drivlook-cli export-kml as a user runs it, read back by GDAL's ogrinfo.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::TempDir;

// Two NMEA logs in a folder of their own, with a private settings folder; env gives the child run
// that settings folder and the same UTC-9 zone the test process sets, so both read local times
// alike.
struct LogCard {
    TempDir dir, config;
    std::string env;
    std::vector<std::string> logs;

    LogCard() : env("XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9") {
        test::setTimeZone("UTC-9");
        // The first log has 95 samples from 10:00:00 and the second 40 from 11:00:00; these counts
        // are the route vertices the tests expect.
        auto first =
            samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0), 95);
        auto second =
            samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 11, 0, 0), 40);
        logs.push_back(samplecard::writeNmeaLog(dir.file("log"), 1, first));
        logs.push_back(samplecard::writeNmeaLog(dir.file("log"), 2, second));
    }
    test::CliResult run(std::vector<std::string> arguments) {
        // Callers pass only logs and options; the program folder and the subcommand go in front of
        // them.
        arguments.insert(arguments.begin(),
                         {"--program-folder", DRIVLOOK_PROGRAM_DIR, "export-kml"});
        return test::runCli(env, arguments);
    }
};

TEST(ExportKmlCli, PointersEveryTenSecondsAndTheWholeRoute) {
    LogCard card;
    std::string out = card.dir.file("TQ_20120501_100000.kml");
    test::CliResult result =
        card.run({card.logs[0], card.logs[1], "--out", out, "--interval", "10", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    // Pointers are counted per log, 10 and 4 at a ten-second interval, while the route keeps all
    // 95 + 40 samples of both logs.
    EXPECT_EQ(report["pointers"], 10 + 4);
    EXPECT_EQ(report["routeVertices"], 95 + 40);
    EXPECT_EQ(test::readKmlLayer(out, "Pointer").featureCount, 14);
    EXPECT_EQ(test::readKmlLayer(out, "Route").lineVertexCount, 135);
    // The progress line on stderr counts logs, here both of two done.
    EXPECT_NE(result.err.find("export-kml: 2 / 2 100%"), std::string::npos) << result.err;
    // The icons travel with the document: relative references to copies beside it.
    EXPECT_NE(test::readFile(out).find("<href>icon/arrow_r_1.png</href>"), std::string::npos);
    for (const char* icon : {"icon/arrow_r_1.png", "icon/arrow_r_2.png"})
        EXPECT_EQ(test::readFile(card.dir.file(icon)),
                  test::readFile(std::string(DRIVLOOK_PROGRAM_DIR "/") + icon));
}

TEST(ExportKmlCli, RouteOnlyWithColourAndOpacity) {
    LogCard card;
    std::string out = card.dir.file("route.kml");
    test::CliResult result = card.run({card.logs[0], "--out", out, "--no-pointer", "--opacity",
                                       "100", "--color", "0x0000FF", "--width", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With --no-pointer the document holds the Route layer and nothing else.
    EXPECT_EQ(test::kmlLayerNames(out), std::vector<std::string>{"Route"});
    std::string text = test::readFile(out);
    // Opacity 100 becomes the alpha byte 0x64, written in front of the six hex digits of --color
    // as given, which makes 640000FF.
    EXPECT_NE(text.find("<LineStyle><color>640000FF</color><width>3</width>"), std::string::npos);
}

TEST(ExportKmlCli, ExistingDocumentNeedsOverwriteAndBadValuesAreRefused) {
    LogCard card;
    std::string out = card.dir.file("old.kml");
    test::writeFile(out, "old document");
    // Without --overwrite an existing document is refused and its bytes stay as they were.
    test::CliResult refused = card.run({card.logs[0], "--out", out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(test::readFile(out), "old document");

    // 31 lies just past the 1 to 30 seconds the dialog's interval box allows.
    test::CliResult invalid = card.run({card.logs[0], "--out", out, "--interval", "31"});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_NE(invalid.err.find("Invalid value."), std::string::npos);

    test::CliResult replaced = card.run({card.logs[0], "--out", out, "--overwrite"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    // Only the first log was passed, so the replaced route has its 95 vertices.
    EXPECT_EQ(test::readKmlLayer(out, "Route").lineVertexCount, 95);

    // A missing log fails the run, and the document written before keeps its 95 vertices even
    // though --overwrite was given.
    test::CliResult missing = card.run({card.dir.file("none.log"), "--out", out, "--overwrite"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(test::readKmlLayer(out, "Route").lineVertexCount, 95);
}

}  // namespace
}  // namespace dl
