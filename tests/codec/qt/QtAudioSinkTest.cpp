// The Qt Multimedia sink: without a sound server opening fails cleanly; with one (a
// PulseAudio daemon with a null sink, started here) the player is pulled second by second.
// Qt keeps one connection to the sound server per process, so ctest runs each test in a
// process of its own.
#include "codec/qt/QtAudioSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "cli/RunCli.h"
#include "codec/CAudioWaveOut.h"
#include "common/TestSupport.h"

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

// A PulseAudio daemon with a null sink for the lifetime of the object.
class NullSinkServer {
  public:
    explicit NullSinkServer(const std::string& runtimeDir) : socket_(runtimeDir + "/native") {
        const std::string command =
            "XDG_RUNTIME_DIR=" + test::shellQuote(runtimeDir) +
            " pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit"
            " --load='module-null-sink sink_name=nullsink'"
            " --load='module-native-protocol-unix socket=" +
            socket_ + "' >/dev/null 2>&1 & echo $!";
        if (FILE* out = popen(command.c_str(), "r")) {
            if (std::fscanf(out, "%d", &pid_) != 1) pid_ = 0;
            pclose(out);
        }
        for (int i = 0; i < 100 && !ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~NullSinkServer() {
        if (pid_ > 0) std::system(("kill " + std::to_string(pid_)).c_str());
    }
    bool ready() const { return pid_ > 0 && socketExists(); }
    const std::string& socket() const { return socket_; }

  private:
    bool socketExists() const {
        return std::system(("test -S " + test::shellQuote(socket_)).c_str()) == 0;
    }
    std::string socket_;
    int pid_ = 0;
};

TEST(QtAudioSink, PlaysThroughASoundServer) {
    // The test command installs pulseaudio: without it, this is a failure, not a skip.
    ASSERT_EQ(std::system("command -v pulseaudio >/dev/null 2>&1"), 0)
        << "pulseaudio is not installed";
    test::TempDir runtime;
    NullSinkServer server(runtime.path());
    ASSERT_TRUE(server.ready()) << "pulseaudio did not start";
    test::ScopedEnv pulse("PULSE_SERVER", ("unix:" + server.socket()).c_str());
    ToneProvider provider;
    CAudioWaveOut player(makeSystemAudioSink());
    ASSERT_TRUE(player.Open(std::ref(provider), 1.0, 8000, 16000, 1));
    for (int i = 0; i < 100 && provider.calls < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(provider.calls, 3);  // both buffers primed, then refilled once played
    EXPECT_TRUE(player.isPlaying());
    player.Close();
}

}  // namespace
}  // namespace dl
