#pragma once
// Sound at a real device for the tests: a PulseAudio daemon with a null sink, started for
// the test, and a recording of the sink's monitor (what the sink plays) placed on the
// steady clock, so a test can tell when each sample was heard.
//
//   test::TempDir runtime;  test::NullSinkServer server(runtime.path());
//   test::ScopedEnv pulse("PULSE_SERVER", server.address().c_str());
//   test::SinkRecorder recorder(server);   ... play ...   recorder.stop();
//   recorder.heardAtMs(i);   // steady-clock milliseconds at which sample i was played

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dl::test {

// Milliseconds of std::chrono::steady_clock (the viewer's SteadyTimeSource reads the same).
double steadyNowMs();

class NullSinkServer {
  public:
    static constexpr const char* kSinkName = "nullsink";
    // Starts the daemon with its socket in runtimeDir; ready() tells whether it came up.
    explicit NullSinkServer(const std::string& runtimeDir);
    ~NullSinkServer();
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    bool ready() const;
    const std::string& socket() const { return socket_; }
    // The PULSE_SERVER value that reaches it.
    std::string address() const { return "unix:" + socket_; }
    // The server's numbers of the playback streams now connected (its sink inputs), as
    // pactl lists them.
    std::vector<int64_t> sinkInputs() const;
    // Whether pulseaudio and parec are installed.
    static bool installed();

  private:
    std::string socket_;
    pid_t pid_ = 0;
};

// Records the null sink's monitor at 8000 samples per second, mono, 16-bit, from its
// construction until stop().
class SinkRecorder {
  public:
    static constexpr int kSamplesPerSecond = 8000;

    explicit SinkRecorder(const NullSinkServer& server);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // Waits until the monitor delivers samples as they are played; false when none came
    // within timeoutMs.
    bool waitUntilRecording(int timeoutMs = 5000) const;
    void stop();
    std::vector<int16_t> samples() const;
    // When sample i was played, on the steady clock: from the earliest arrival of the
    // samples read (a monitor delivers samples no sooner than they are played).
    double heardAtMs(size_t sample) const;
    // The sample played at a steady-clock time (may lie outside the recording).
    int64_t sampleAt(double steadyMs) const;

  private:
    void read(int fd);

    pid_t pid_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;  // guards what the reader thread fills
    std::vector<int16_t> samples_;
    double firstSampleMs_ = 1e300;  // the steady time of sample 0 (earliest estimate)
    std::atomic<bool> stopped_{false};
};

}  // namespace dl::test
