// "drivlook-cli log" as a user runs it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/NmeaLogWriter.h"

namespace dl {
namespace {

// Each test gets fresh program, config and card folders. SetUp writes a log of three records, one
// per second from 10:20:30 local time on 2012.05.01, and sets the speed of the second record to
// 18.52.
class CliLog : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setTimeZone("Asia/Seoul");
        std::vector<samplecard::LogSample> samples =
            samplecard::makeDriveSamples({2012, 5, 2, 1, 10, 20, 30, 0}, 3);
        samples[1].speedKmh = 18.52;
        logPath = samplecard::writeNmeaLog(card.file("log"), 1, samples);
    }

    test::CliResult run(std::vector<std::string> arguments) {
        // The program folder always goes before the subcommand. The child gets TZ=Asia/Seoul, nine
        // hours ahead of UTC, so its local times match the ones written in SetUp.
        arguments.insert(arguments.begin(), {"--program-folder", program.path()});
        return test::runCli("TZ=Asia/Seoul XDG_CONFIG_HOME=" + config.path(), arguments);
    }

    test::TempDir program, config, card;
    std::string logPath;
};

TEST_F(CliLog, PrintsTheRecordCountAndSpan) {
    test::CliResult result = run({"log", logPath});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The text output is the record count, then the local times of the first and last records.
    EXPECT_EQ(result.out,
              "recordCount: 3\nfirst: 2012.05.01 10:20:30\nlast: 2012.05.01 10:20:32\n");
}

TEST_F(CliLog, JsonHasEveryRecord) {
    test::CliResult result = run({"log", logPath, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["recordCount"], 3);
    ASSERT_EQ(document["records"].size(), 3u);
    const nlohmann::json& second = document["records"][1];
    // timeMs counts UTC milliseconds since the epoch: 1335835231000 is 2012-05-01 01:20:31 UTC,
    // which gpsTime shows, and 10:20:31 in Seoul, which time shows.
    EXPECT_EQ(second["timeMs"], 1335835231000);
    EXPECT_EQ(second["time"], "2012.05.01 10:20:31");
    EXPECT_EQ(second["gpsTime"], "2012.05.01 01:20:31");
    EXPECT_EQ(second["speed"], 18.52);
    EXPECT_EQ(second["valid"], true);
    // These keys are only checked for presence, not for their values.
    for (const char* key :
         {"latitude", "longitude", "altitude", "course", "satellitesUsed", "satellitesInView",
          "hdop", "recordKind", "accelX", "accelY", "accelZ", "drl8", "drl9"})
        EXPECT_TRUE(second.contains(key)) << key;
}

// The line of the sentence with this name in the given second, as the writer wrote it.
size_t lineStart(const std::string& text, const std::string& name, int second) {
    // For second = 1, the first pass finds the first occurrence from 0 and the second pass
    // searches from one past it, so the result is where the second occurrence starts.
    size_t at = 0;
    for (int i = 0; i <= second; ++i)
        at = text.find(name, at + (i > 0 ? 1 : 0));
    return at;
}

// A recorder that computes its own sentence's checksum another way loses no record; a cut
// line and a standard sentence with a wrong checksum are still refused.
TEST_F(CliLog, RecorderSentenceIsTakenWhateverItsChecksumButComplete) {
    std::vector<samplecard::LogSample> samples =
        samplecard::makeDriveSamples({2012, 5, 2, 1, 10, 20, 30, 0}, 3);
    for (samplecard::LogSample& sample : samples)
        sample.drlChecksumWithDollar = true;
    const std::string otherChecksums = samplecard::nmeaLogText(samples);
    std::string cutDrl = otherChecksums;
    const size_t secondDrl = lineStart(cutDrl, "$TQDRL", 1);
    // Erasing three bytes from the star removes the star and both checksum characters of the
    // second $TQDRL line.
    cutDrl.erase(cutDrl.find('*', secondDrl), 3);
    std::string wrongRmc =
        samplecard::nmeaLogText(samplecard::makeDriveSamples({2012, 5, 2, 1, 10, 20, 30, 0}, 3));
    const size_t rmcStar = wrongRmc.find('*', lineStart(wrongRmc, "$GPRMC", 1));
    // The first checksum digit flips between '0' and '1', and any other digit becomes '0', so the
    // checksum always ends up wrong.
    wrongRmc[rmcStar + 1] = wrongRmc[rmcStar + 1] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string text;
        int records;
        std::vector<bool> valid;
        const char* trace;
    };
    // A cut $TQDRL line drops its record, leaving 2 records that are all valid. A wrong $GPRMC
    // checksum keeps all 3 records but marks the second one invalid. trace is text that must
    // appear on stderr.
    const Case cases[] = {
        {"every $TQDRL checksum differs",
         otherChecksums,
         3,
         {true, true, true},
         "3 $TQDRL lines accepted with a checksum that differs"},
        {"a $TQDRL line cut before its checksum",
         cutDrl,
         2,
         {true, true},
         "1 damaged lines skipped"},
        {"a $GPRMC checksum wrong", wrongRmc, 3, {true, false, true}, "1 damaged lines skipped"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, so each run reads only that case's text.
        const std::string path = card.file("log/0002,2012.05.01.10.20.30.log");
        test::writeFile(path, c.text);
        test::CliResult result =
            test::runCli("TZ=Asia/Seoul DRIVLOOK_TRACE=stderr XDG_CONFIG_HOME=" + config.path(),
                         {"--program-folder", program.path(), "log", path, "--json"});
        ASSERT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
        const nlohmann::json document = nlohmann::json::parse(result.out);
        EXPECT_EQ(document["recordCount"], c.records) << c.name;
        ASSERT_EQ(document["records"].size(), c.valid.size()) << c.name;
        for (size_t i = 0; i < c.valid.size(); ++i)
            EXPECT_EQ(document["records"][i]["valid"], c.valid[i]) << c.name << ", record " << i;
        EXPECT_NE(result.err.find(c.trace), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST_F(CliLog, UnloadableLogIsAUserError) {
    test::writeFile(card.file("log/empty.log"), "");
    const std::pair<std::string, std::string> cases[] = {
        {card.file("log/missing.log"), "no such file: "},
        {card.file("log/empty.log"), "Log Loading Error: "}};
    for (const auto& [path, error] : cases) {
        test::CliResult result = run({"log", path});
        // A missing file and an empty file both exit with 1, and the message names the path. A log
        // command with no path exits with 2.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(error + path), std::string::npos) << result.err;
    }
    EXPECT_EQ(run({"log"}).exitCode, 2);
}

}  // namespace
}  // namespace dl
