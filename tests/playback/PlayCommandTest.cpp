// drivlook-cli play, run as a user would, on the default sample card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

using nlohmann::json;

constexpr int64_t kToleranceMs = 1950;

class PlayCommand : public testing::Test {
  protected:
    PlayCommand() {
        test::setTimeZone("UTC");
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 30;
        samplecard::makeSampleCard(dir.path(), options);
    }
    std::vector<json> play(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"play", dir.path()});
        arguments.push_back("--json");
        const test::CliResult result = test::runCli("TZ=UTC", arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<json> lines;
        std::istringstream in(result.out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(json::parse(line));
        return lines;
    }
    // Every channel that has a frame stays within the tolerance of the play time and of
    // the displayed position.
    static void expectInStep(const std::vector<json>& lines) {
        for (const json& line : lines)
            for (const json& channel : line["channels"]) {
                if (channel["frame"] == -1) continue;
                const int64_t frameMs = channel["frameTimeMs"].get<int64_t>();
                for (const char* key : {"playTimeMs", "positionTimeMs"})
                    EXPECT_LE(std::llabs(frameMs - line[key].get<int64_t>()), kToleranceMs)
                        << key << " " << line.dump();
            }
    }
    test::TempDir dir;
};

TEST_F(PlayCommand, ThreeChannelEventPlaysToTheEndAndBackToTheStart) {
    const std::vector<json> forward = play({"--event", "0"});
    ASSERT_GT(forward.size(), 100u);
    expectInStep(forward);
    const json& first = forward.front();
    const json& last = forward.back();
    EXPECT_EQ(last["state"], 1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(first["channels"][c]["frame"], 0);
        EXPECT_EQ(last["channels"][c]["frame"], 299);  // ten seconds at 30 fps
    }
    // While it plays, the sound heard is the recording's sound of the play time.
    int sounding = 0;
    for (const json& line : forward) {
        if (line["state"] != 3 || line["soundTimeMs"].is_null()) continue;
        ++sounding;
        EXPECT_LE(
            std::llabs(line["soundTimeMs"].get<int64_t>() - line["playTimeMs"].get<int64_t>()), 100)
            << line.dump();
    }
    EXPECT_GT(sounding, 100);

    const std::vector<json> backward =
        play({"--event", "0", "--from", last["playTime"], "--speed", "9"});
    ASSERT_GT(backward.size(), 2u);
    expectInStep(backward);
    EXPECT_EQ(backward.back()["positionTimeMs"], first["positionTimeMs"]);
    EXPECT_EQ(backward.back()["state"], 1);
}

TEST_F(PlayCommand, SingleStepsMoveOneFrame) {
    const std::vector<json> lines = play({"--event", "0", "--step", "next", "--count", "3"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back()["channels"][0]["frame"], 3);
    EXPECT_EQ(lines.back()["state"], 1);
}

TEST_F(PlayCommand, MissingRowIsAUserError) {
    const test::CliResult result = test::runCli("TZ=UTC", {"play", dir.path(), "--event", "9"});
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace dl
