// "drivlook-cli log" as a user runs it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/NmeaLogWriter.h"

namespace dl {
namespace {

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
        arguments.insert(arguments.begin(), {"--program-folder", program.path()});
        return test::runCli("TZ=Asia/Seoul XDG_CONFIG_HOME=" + config.path(), arguments);
    }

    test::TempDir program, config, card;
    std::string logPath;
};

TEST_F(CliLog, PrintsTheRecordCountAndSpan) {
    test::CliResult result = run({"log", logPath});
    EXPECT_EQ(result.exitCode, 0) << result.err;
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
    EXPECT_EQ(second["timeMs"], 1335835231000);
    EXPECT_EQ(second["time"], "2012.05.01 10:20:31");
    EXPECT_EQ(second["gpsTime"], "2012.05.01 01:20:31");
    EXPECT_EQ(second["speed"], 18.52);
    EXPECT_EQ(second["valid"], true);
    for (const char* key :
         {"latitude", "longitude", "altitude", "course", "satellitesUsed", "satellitesInView",
          "hdop", "recordKind", "accelX", "accelY", "accelZ", "drl8", "drl9"})
        EXPECT_TRUE(second.contains(key)) << key;
}

TEST_F(CliLog, UnloadableLogIsAUserError) {
    test::writeFile(card.file("log/empty.log"), "");
    const std::pair<std::string, std::string> cases[] = {
        {card.file("log/missing.log"), "no such file: "},
        {card.file("log/empty.log"), "Log Loading Error: "}};
    for (const auto& [path, error] : cases) {
        test::CliResult result = run({"log", path});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(error + path), std::string::npos) << result.err;
    }
    EXPECT_EQ(run({"log"}).exitCode, 2);
}

}  // namespace
}  // namespace dl
