// drivlook-cli index, as a user runs it on a sample card.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// Builds the sample card once for the whole suite in a shared temporary folder. Each test object
// gets its own `config_` folder, so configuration written by one CLI run cannot reach another
// test.
class IndexCommand : public ::testing::Test {
  protected:
    // The process time zone is set to Seoul before the card is made. `run` hands the CLI the same
    // zone through TZ, so the local times the card was built with are the ones the CLI prints.
    static void SetUpTestSuite() {
        test::setTimeZone("Asia/Seoul");
        // The folder is held by a raw static pointer because it has to outlive every test object.
        // `TearDownTestSuite` deletes it.
        card_ = new test::TempDir;
        samplecard::makeSampleCard(card_->path());
    }
    static void TearDownTestSuite() { delete card_; }

    // Prepends the `index` subcommand and runs the CLI with an environment string. TZ pins the
    // zone, and XDG_CONFIG_HOME points at this test's own temporary folder.
    test::CliResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "index");
        return test::runCli("TZ=Asia/Seoul XDG_CONFIG_HOME=" + config_.path(), arguments);
    }
    // Turns a path relative to the shared card into a full path. This is valid only between
    // `SetUpTestSuite` and `TearDownTestSuite`.
    static std::string card(const std::string& relative) { return card_->file(relative); }

    static test::TempDir* card_;
    test::TempDir config_;
};

// The static member starts as null and is set by `SetUpTestSuite`.
test::TempDir* IndexCommand::card_ = nullptr;

// The command is given the data file (.vdd), yet `loadPath` must read "index`", so the companion
// .vdx next to it is found and used.
TEST_F(IndexCommand, JsonListsAttributesFramesAndEvents) {
    auto result = run({card("ch1/event/0004,2012.05.01.10.21.40.vdd"), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["loadPath"], "index");
    EXPECT_EQ(json["eventKind"], 1);
    EXPECT_EQ(json["codecKind"], 2);
    EXPECT_EQ(json["channelIndex"], 0);
    EXPECT_EQ(json["frameCount"], 100);
    EXPECT_EQ(json["frames"].size(), 100u);
    EXPECT_EQ(json["firstTime"], "2012.05.01 10:21:40");
    // This is the same instant as `firstTime` read in UTC+9: 2012-05-01 01:21:40 UTC in
    // milliseconds.
    EXPECT_EQ(json["firstTimeMs"], 1335835300000);
    // The expected rate is 100 frames divided by 9.9 seconds, about 10.101 per second.
    EXPECT_NEAR(json["frameRate"].get<double>(), 100 / 9.9, 1e-3);
    const auto& first = json["frames"][0];
    EXPECT_EQ(first["time"], "2012-05-01 10:21:40.000");
    EXPECT_EQ(first["offset"], 0);
    EXPECT_EQ(first["frameType"], 2);
    EXPECT_EQ(first["recPhase"], 2);
    EXPECT_EQ(first["latitude"]["hemisphere"], "N");
    EXPECT_EQ(first["longitude"]["hemisphere"], "E");
    EXPECT_EQ(first["gpsValid"], 1);
    // Only the presence of these keys is checked, not their values.
    for (const char* key : {"size", "accel", "speed", "carSignals", "triggerKind"})
        EXPECT_TRUE(first.contains(key)) << key;
    // The single event's trigger lies 7 seconds after the first frame, at 10:21:47.
    ASSERT_EQ(json["events"].size(), 1u);
    EXPECT_EQ(json["events"][0]["kind"], 1);
    EXPECT_EQ(json["events"][0]["triggerTime"], "2012-05-01 10:21:47.000");
}

TEST_F(IndexCommand, FilterKeepsKeyFramesAndScanIsReported) {
    std::string data = card("ch2/normal/0001,2012.05.01.10.20.30.vdd");
    // `--filter 1000` cuts the listing to 20 frames. The unfiltered scan below reports 199.
    auto filtered = run({data, "--json", "--filter", "1000"});
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_EQ(nlohmann::json::parse(filtered.out)["frameCount"], 20);

    // The data file is copied alone into a fresh folder with no index beside it, so the load must
    // fall back to scanning the data.
    test::TempDir copy;
    std::string lone = copy.file("ch2/normal/0001,2012.05.01.10.20.30.vdd");
    test::writeFile(lone, test::readFile(data));
    auto scanned = run({lone, "--json"});
    ASSERT_EQ(scanned.exitCode, 0) << scanned.err;
    auto json = nlohmann::json::parse(scanned.out);
    EXPECT_EQ(json["loadPath"], "scan");
    // The channel index 1 comes from the `ch2` folder name of the copy's path.
    EXPECT_EQ(json["frameCount"], 199);
    EXPECT_EQ(json["channelIndex"], 1);
}

TEST_F(IndexCommand, AudioPairAndPlainText) {
    auto audio = run({card("audio/event/0007,2012.05.01.10.35.30.adx"), "--json"});
    ASSERT_EQ(audio.exitCode, 0) << audio.err;
    auto json = nlohmann::json::parse(audio.out);
    EXPECT_EQ(json["frameCount"], 100);
    // The second audio block starts at byte 820 of the data and is 800 bytes long.
    EXPECT_EQ(json["frames"][1]["offset"], 820);
    EXPECT_EQ(json["frames"][1]["size"], 800);

    // Without `--json` the output is plain text with padded labels, checked here by substring
    // search.
    auto text = run({card("ch1/event/0007,2012.05.01.10.35.30.vdx")});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("load path    index"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("eventKind 2"), std::string::npos);
    EXPECT_NE(text.out.find("first time   2012.05.01 10:35:30"), std::string::npos);
}

// A pair whose files do not exist gives exit code 1 and "no such file" on stderr. Calling `index`
// with no arguments at all gives exit code 2.
TEST_F(IndexCommand, MissingPairIsAUserError) {
    auto result = run({card("ch1/event/9999,2012.05.01.00.00.00.vdd")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no such file"), std::string::npos);
    EXPECT_EQ(run({}).exitCode, 2);
}

}  // namespace
}  // namespace dl
