// drivlook-cli play, run as a user would, on the default sample card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "SessionCard.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SoundTimeCode.h"
#include "support/NullSinkSound.h"

namespace dl {
namespace {

using nlohmann::json;

constexpr int64_t kToleranceMs = 1950;

// Runs drivlook-cli play with --json and returns its lines.
std::vector<json> playLines(const std::string& card, std::vector<std::string> arguments,
                            const std::string& environment = "TZ=UTC") {
    arguments.insert(arguments.begin(), {"play", card});
    arguments.push_back("--json");
    const test::CliResult result = test::runCli(environment, arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<json> lines;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

class PlayCommand : public testing::Test {
  protected:
    PlayCommand() {
        test::setTimeZone("UTC");
        samplecard::SampleCardOptions options;
        options.framesPerSecond = 30;
        samplecard::makeSampleCard(dir.path(), options);
    }
    std::vector<json> play(const std::vector<std::string>& arguments) {
        return playLines(dir.path(), arguments);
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

// On the session card, whose pictures carry their channel and time and whose sound carries a
// time code, what play reports can be checked from outside: the stamp read from the picture
// each pane shows, and the recording time of the sound the sink is playing.
class StampedPlayCommand : public testing::Test {
  protected:
    static void SetUpTestSuite() { test::setTimeZone("UTC"); }
    static std::string card() { return test::sharedSessionCard(); }
    // Lines that play at normal speed with sound; every one within 100 ms of the play time.
    static int soundInStep(const std::vector<json>& lines) {
        int sounding = 0;
        for (const json& line : lines) {
            if (line["state"] != 3 || line["soundTimeMs"].is_null()) continue;
            ++sounding;
            EXPECT_LE(
                std::llabs(line["soundTimeMs"].get<int64_t>() - line["playTimeMs"].get<int64_t>()),
                100)
                << line.dump();
        }
        return sounding;
    }
};

TEST_F(StampedPlayCommand, EachPaneShowsItsChannelsFrameOfThePlayTime) {
    const std::vector<json> lines =
        playLines(card(), {"--event", std::to_string(test::kThreeChannelEvent), "--decode"});
    ASSERT_GT(lines.size(), 90u);
    for (const json& line : lines)
        for (int c = 0; c < 3; ++c) {
            const json& channel = line["channels"][c];
            if (channel["frame"] == -1) continue;
            const json& stamp = channel["shownStamp"];
            ASSERT_FALSE(stamp.is_null()) << line.dump();
            EXPECT_EQ(stamp["channel"], c);
            EXPECT_EQ(stamp["timeMs"], channel["frameTimeMs"]) << line.dump();
            EXPECT_LE(
                std::llabs(stamp["timeMs"].get<int64_t>() - line["playTimeMs"].get<int64_t>()),
                test::kFrameMs)
                << line.dump();
        }
    EXPECT_GT(soundInStep(lines), 90);
}

// On the real clock the null sink plays in real time: its played position is what is heard.
TEST_F(StampedPlayCommand, OnTheRealClockTheSoundHeardIsThePlayTimes) {
    const std::vector<json> lines =
        playLines(card(), {"--event", std::to_string(test::kThreeChannelEvent), "--decode",
                           "--realtime", "--seconds", "3"});
    ASSERT_GT(lines.size(), 20u);
    EXPECT_GT(soundInStep(lines), 20);
    int stamped = 0;
    for (const json& line : lines)
        for (const json& channel : line["channels"])
            if (!channel["shownStamp"].is_null()) ++stamped;
    EXPECT_GT(stamped, 60);
}

#ifdef DRIVLOOK_HAVE_AUDIO_DEVICE
// Through a sound device (a PulseAudio null sink): the sound is heard, and the sound time
// reported is the device's played position, in step with the play time.
TEST_F(StampedPlayCommand, ThroughTheSoundDeviceTheSoundHeardIsThePlayTimes) {
    if (!test::NullSinkServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
    test::TempDir runtime;
    test::NullSinkServer server(runtime.path());
    ASSERT_TRUE(server.ready());
    test::SinkRecorder recorder(server);
    ASSERT_TRUE(recorder.waitUntilRecording());
    const std::vector<json> lines =
        playLines(card(),
                  {"--event", std::to_string(test::kThreeChannelEvent), "--realtime",
                   "--audio-device", "--seconds", "3"},
                  "TZ=UTC PULSE_SERVER=" + test::shellQuote(server.address()));
    recorder.stop();
    ASSERT_GT(lines.size(), 20u);
    EXPECT_GT(soundInStep(lines), 20);
    EXPECT_GE(samplecard::findTimeCodeClicks(recorder.samples()).size(), 2u) << "clicks heard";
}
#endif

}  // namespace
}  // namespace dl
