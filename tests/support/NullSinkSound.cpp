/*
 * Starts a private PulseAudio daemon with a null sink for the tests and records that sink's
 * monitor through parec, placing each sample on the steady clock. spawn forks a child with its
 * stdin and stderr on /dev/null; end stops the child with SIGTERM and reaps it. SinkRecorder pipes
 * parec into a reader thread that appends 16-bit samples under a mutex, and its other methods read
 * them under the same mutex. stop must end parec before joining the thread, because only end of
 * file lets the read loop return.
 */
#include "support/NullSinkSound.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace dl::test {

namespace {

// Runs a program with one more environment entry; its standard output goes to outFd (or
// nowhere), its messages nowhere.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& environment, int outFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // putenv stores the pointer itself; the string stays alive in the child until exec replaces
    // it.
    if (!environment.empty()) putenv(const_cast<char*>(environment.c_str()));
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // This is reached only when execvp fails. _exit leaves without running the handlers and stream
    // flushes copied from the parent.
    _exit(127);
}

// Does nothing for 0 or a failed fork's -1. After reaping, it zeroes pid, so stop followed by the
// destructor kills only once.
void end(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

}  // namespace

double steadyNowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// command -v succeeds only when the program is on PATH, so system returns 0 only when both are
// found.
bool NullSinkServer::installed() {
    return std::system(
               "command -v pulseaudio >/dev/null 2>&1 && command -v parec >/dev/null "
               "2>&1") == 0;
}

NullSinkServer::NullSinkServer(const std::string& runtimeDir) : socket_(runtimeDir + "/native") {
    const std::string runtime = "XDG_RUNTIME_DIR=" + runtimeDir;
    pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                  std::string("--load=module-null-sink sink_name=") + kSinkName,
                  "--load=module-native-protocol-unix socket=" + socket_},
                 runtime, -1);
    // Polls up to 100 times at 50 ms, about five seconds, and stops as soon as the socket exists.
    // A daemon that never comes up leaves ready() false instead of throwing.
    for (int i = 0; i < 100 && !ready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

NullSinkServer::~NullSinkServer() {
    end(pid_);
}

bool NullSinkServer::ready() const {
    return pid_ > 0 && std::filesystem::is_socket(socket_);
}

std::vector<int64_t> NullSinkServer::sinkInputs() const {
    const std::string command = "PULSE_SERVER=" + address() + " pactl list short sink-inputs";
    std::vector<int64_t> indices;
    FILE* listing = popen(command.c_str(), "r");
    if (!listing) return indices;
    char line[512];
    while (std::fgets(line, sizeof line, listing))
        indices.push_back(std::strtoll(line, nullptr, 10));
    pclose(listing);
    return indices;
}

SinkRecorder::SinkRecorder(const NullSinkServer& server) {
    int pipeFds[2];
    // Without a pipe, neither parec nor the reader is started, so stop has nothing to end or join.
    if (pipe(pipeFds) != 0) return;
    pid_ = spawn({"parec", "-d", std::string(NullSinkServer::kSinkName) + ".monitor",
                  "--format=s16le", "--rate=8000", "--channels=1", "--latency-msec=20"},
                 "PULSE_SERVER=" + server.address(), pipeFds[1]);
    ::close(pipeFds[1]);
    reader_ = std::thread([this, fd = pipeFds[0]] {
        read(fd);
        ::close(fd);
    });
}

SinkRecorder::~SinkRecorder() {
    stop();
}

void SinkRecorder::stop() {
    stopped_ = true;
    end(pid_);
    if (reader_.joinable()) reader_.join();
}

// An odd byte left at the end of one read moves to buffer[0], and the next read appends after it.
// For example, 4095 bytes give 2047 samples, with 1 byte carried.
void SinkRecorder::read(int fd) {
    char buffer[4096];
    size_t carried = 0;  // a byte of a sample split between two reads
    for (;;) {
        const ssize_t n = ::read(fd, buffer + carried, sizeof buffer - carried);
        const double now = steadyNowMs();
        if (n <= 0) return;
        const size_t bytes = carried + size_t(n);
        const size_t count = bytes / 2;
        {
            std::lock_guard lock(mutex_);
            for (size_t i = 0; i < count; ++i)
                samples_.push_back(int16_t(uint16_t(uint8_t(buffer[2 * i])) |
                                           uint16_t(uint8_t(buffer[2 * i + 1])) << 8));
            // The last sample read was played at the latest now.
            const double start = now - double(samples_.size()) * 1000.0 / kSamplesPerSecond;
            firstSampleMs_ = std::min(firstSampleMs_, start);
        }
        carried = bytes % 2;
        if (carried) buffer[0] = buffer[bytes - 1];
    }
}

// An idle null sink has rendered up to two seconds ahead: the monitor's first samples come
// once that stretch is over, and from then on the sink renders at the recorder's latency.
bool SinkRecorder::waitUntilRecording(int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        {
            std::lock_guard lock(mutex_);
            if (!samples_.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(mutex_);
    // Polls every 10 ms for the first sample, then always waits 300 ms more. It succeeds only with
    // at least 1600 samples, a fifth of a second at 8000 per second.
    return samples_.size() >= size_t(kSamplesPerSecond / 5);
}

std::vector<int16_t> SinkRecorder::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

double SinkRecorder::heardAtMs(size_t sample) const {
    std::lock_guard lock(mutex_);
    // At 8000 per second, sample 800 is 100 ms after sample 0. Before any read, firstSampleMs_ is
    // still 1e300.
    return firstSampleMs_ + double(sample) * 1000.0 / kSamplesPerSecond;
}

int64_t SinkRecorder::sampleAt(double steadyMs) const {
    std::lock_guard lock(mutex_);
    // This is the inverse of heardAtMs, floored, so a time between two samples maps to the earlier
    // one. Times before sample 0 give negative numbers.
    return int64_t(std::floor((steadyMs - firstSampleMs_) * kSamplesPerSecond / 1000.0));
}

}  // namespace dl::test
