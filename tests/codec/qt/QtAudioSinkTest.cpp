// The Qt Multimedia sink: without a sound server opening fails cleanly; with one (a
// PulseAudio daemon with a null sink, started here) the player is pulled second by second,
// and the position the sink reports is what the sink's monitor heard.
// Qt keeps one connection to the sound server per process, so ctest runs each test in a
// process of its own.
#include "codec/qt/QtAudioSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/RunCli.h"
#include "codec/CAudioWaveOut.h"
#include "common/TestSupport.h"
#include "support/NullSinkSound.h"

namespace dl {
namespace {

struct ToneProvider {
    std::atomic<int> calls{0};
    std::vector<int16_t> samples = std::vector<int16_t>(8000, 1000);
    AudioChunk operator()() {
        ++calls;
        return {samples.data(), {8000, 16000, 1}, false};
    }
};

TEST(QtAudioSink, WithoutASoundServerOpeningFailsCleanly) {
    test::TempDir runtime;
    test::ScopedEnv server("PULSE_SERVER", ("unix:" + runtime.file("no-server")).c_str());
    ToneProvider provider;
    CAudioWaveOut player(makeSystemAudioSink());
    EXPECT_FALSE(player.Open(std::ref(provider), 1.0, 8000, 16000, 1));
    EXPECT_FALSE(player.isPlaying());
    player.Close();
}

TEST(QtAudioSink, PlaysThroughASoundServer) {
    // The test command installs pulseaudio: without it, this is a failure, not a skip.
    ASSERT_TRUE(test::NullSinkServer::installed()) << "pulseaudio is not installed";
    test::TempDir runtime;
    test::NullSinkServer server(runtime.path());
    ASSERT_TRUE(server.ready()) << "pulseaudio did not start";
    test::ScopedEnv pulse("PULSE_SERVER", server.address().c_str());
    ToneProvider provider;
    CAudioWaveOut player(makeSystemAudioSink());
    ASSERT_TRUE(player.Open(std::ref(provider), 1.0, 8000, 16000, 1));
    for (int i = 0; i < 100 && provider.calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(provider.calls, 3);  // both buffers primed, then refilled once played
    EXPECT_TRUE(player.isPlaying());
    player.Close();
}

// A steady tone with a click at the start of every buffer (one second).
struct ClickProvider {
    std::vector<int16_t> samples = [] {
        std::vector<int16_t> second(8000, 2000);
        std::fill_n(second.begin(), 8, int16_t(15000));
        return second;
    }();
    AudioChunk operator()() { return {samples.data(), {8000, 16000, 1}, false}; }
};

// Where the clicks lie in a recording (the first sample above the tone's level).
std::vector<size_t> clicksIn(const std::vector<int16_t>& samples) {
    std::vector<size_t> clicks;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] > 9000 && (i == 0 || samples[i - 1] <= 9000)) clicks.push_back(i);
    return clicks;
}

// A sound server with a null sink, started for the test, and a recording of what it plays.
class QtAudioSinkAtTheDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::NullSinkServer::installed()) GTEST_SKIP() << "pulseaudio is not installed";
        server_ = std::make_unique<test::NullSinkServer>(runtime_.path());
        if (!server_->ready()) GTEST_SKIP() << "pulseaudio did not start";
        pulse_.emplace("PULSE_SERVER", server_->address().c_str());
        recorder_ = std::make_unique<test::SinkRecorder>(*server_);
        ASSERT_TRUE(recorder_->waitUntilRecording());
    }

    test::TempDir runtime_;
    std::unique_ptr<test::NullSinkServer> server_;
    std::optional<test::ScopedEnv> pulse_;
    std::unique_ptr<test::SinkRecorder> recorder_;
};

// At the device: the sound starts soon after opening, the reported position is what the
// monitor heard, and closing drops what was queued.
TEST_F(QtAudioSinkAtTheDevice, ReportsThePositionHeardAndDropsTheQueueOnClose) {
    test::SinkRecorder& recorder = *recorder_;

    ClickProvider provider;
    CAudioWaveOut player(makeSystemAudioSink());
    const double openedMs = test::steadyNowMs();
    ASSERT_TRUE(player.Open(std::ref(provider), 1.0, 8000, 16000, 1));
    struct Reading {
        double atMs;
        int64_t played;
    };
    std::vector<Reading> readings;
    while (test::steadyNowMs() - openedMs < 3500) {
        readings.push_back({test::steadyNowMs(), player.playedSamples()});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double closedMs = test::steadyNowMs();
    player.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    recorder.stop();

    const std::vector<int16_t> heard = recorder.samples();
    const std::vector<size_t> clicks = clicksIn(heard);
    ASSERT_GE(clicks.size(), 2u);
    // The sound starts within 100 ms of opening.
    const auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    const double firstMs = recorder.heardAtMs(size_t(first - heard.begin()));
    EXPECT_LE(firstMs - openedMs, 100.0);
    // Click n (sample n × 8000 of what was played) is heard when the sink says it plays it.
    // The monitor hands samples on as the sink renders them, up to its latency (20 ms)
    // before the sink's clock says they play.
    for (const size_t click : clicks) {
        const double heardMs = recorder.heardAtMs(click);
        if (heardMs > closedMs) break;
        auto after = std::find_if(readings.begin(), readings.end(),
                                  [&](const Reading& r) { return r.atMs >= heardMs; });
        if (after == readings.begin() || after == readings.end()) continue;
        const Reading& before = *(after - 1);
        const double reportedMs = double(before.played) / 8.0 + (heardMs - before.atMs);
        EXPECT_NEAR(reportedMs, std::round((heardMs - firstMs) / 1000.0) * 1000.0, 40.0)
            << "a click heard " << heardMs - openedMs << " ms after opening";
    }
    // Nothing is heard once closed (the sink may have rendered a few ms ahead).
    const int64_t from = recorder.sampleAt(closedMs + 30);
    for (size_t i = size_t(std::max<int64_t>(from, 0)); i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << "heard " << (double(i) - double(from)) / 8.0
                               << " ms after closing";
}

// A steady tone at one level for as long as it is asked.
struct LevelProvider {
    std::vector<int16_t> samples;
    explicit LevelProvider(int16_t level) : samples(8000, level) {}
    AudioChunk operator()() { return {samples.data(), {8000, 16000, 1}, false}; }
};

// The first sample heard at or after a steady time that is not silence.
std::optional<size_t> firstSoundFrom(const test::SinkRecorder& recorder,
                                     const std::vector<int16_t>& heard, double fromMs) {
    for (size_t i = size_t(std::max<int64_t>(recorder.sampleAt(fromMs), 0)); i < heard.size(); ++i)
        if (heard[i] != 0) return i;
    return std::nullopt;
}

// A pause and a seek keep the server's stream: Stop() silences it at once, the next Open()
// is heard within 100 ms with the new sound only, and the position counts from there.
TEST_F(QtAudioSinkAtTheDevice, StopAndReopenKeepTheStreamAndDropWhatItHeld) {
    test::SinkRecorder& recorder = *recorder_;
    const test::NullSinkServer& server = *server_;

    LevelProvider before(2000);
    LevelProvider after(6000);
    CAudioWaveOut player(makeSystemAudioSink());
    ASSERT_TRUE(player.Open(std::ref(before), 1.0, 8000, 16000, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<int64_t> stream = server.sinkInputs();
    ASSERT_EQ(stream.size(), 1u);
    const double stoppedMs = test::steadyNowMs();
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server.sinkInputs(), stream) << "the stream was closed by Stop";
    const double reopenedMs = test::steadyNowMs();
    ASSERT_TRUE(player.Open(std::ref(after), 1.0, 8000, 16000, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int64_t playedAfter = player.playedSamples();
    const double readMs = test::steadyNowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(server.sinkInputs(), stream) << "the stream was opened again";
    player.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.sinkInputs().empty());
    recorder.stop();

    const std::vector<int16_t> heard = recorder.samples();
    // Silent from 30 ms after Stop until the new sound (the sink renders a little ahead).
    const size_t reopened = size_t(std::max<int64_t>(recorder.sampleAt(reopenedMs - 30), 0));
    for (size_t i = size_t(std::max<int64_t>(recorder.sampleAt(stoppedMs + 30), 0));
         i < std::min(reopened, heard.size()); ++i)
        ASSERT_EQ(heard[i], 0) << "heard " << recorder.heardAtMs(i) - stoppedMs << " ms after Stop";
    const std::optional<size_t> next = firstSoundFrom(recorder, heard, reopenedMs - 30);
    ASSERT_TRUE(next) << "nothing heard after reopening";
    EXPECT_LE(recorder.heardAtMs(*next) - reopenedMs, 100.0) << "the new sound started late";
    // Only the new sound from then on (past the server's resampling of its first edge).
    for (size_t i = *next + 40; i < heard.size() && recorder.heardAtMs(i) < readMs; ++i)
        ASSERT_NEAR(heard[i], 6000, 600)
            << "heard " << recorder.heardAtMs(i) - reopenedMs << " ms after reopening";
    // The position counts from the new sound's first sample.
    EXPECT_NEAR(double(playedAfter) / 8.0, readMs - recorder.heardAtMs(*next), 40.0);
}

}  // namespace
}  // namespace dl
