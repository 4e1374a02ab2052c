// The card test's speed: its pattern written over a 256 MB image file and read back past the
// cache, beside dd writing and reading the same file the same way (direct I/O, 1 MB blocks).
// Goal: the test itself manages at least 200 MB/s both ways, twice the fastest bus of the
// SD cards the recorder takes (UHS-I, 104 MB/s), so the figures it reports are the card's
// and not its own. Prints the figures and exits 0 when the goal is met; exits non-zero
// without figures when the test or dd fails.
//
//   drivlook-bench-cardtest [FOLDER]   (default: the temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/MediumTest.h"

namespace {

constexpr uint64_t kImageBytes = uint64_t(256) << 20;

double secondsOf(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    fs::path image = folder / "drivlook-bench-cardtest.img";
    std::error_code error;
    {
        std::FILE* file = std::fopen(image.c_str(), "wb");
        if (!file) return 1;
        std::fclose(file);
    }
    fs::resize_file(image, kImageBytes, error);
    if (error) return 1;
    dl::MediumTestResult result = dl::testWholeMedium(image.string(), {});
    bool ok = result.error.empty() && result.verifiedBytes == kImageBytes;
    std::string quoted = "'" + image.string() + "'";
    double ddWrite = secondsOf("dd if=/dev/zero of=" + quoted +
                               " bs=1M count=256 oflag=direct conv=fsync,notrunc status=none");
    double ddRead = secondsOf("dd if=" + quoted + " of=/dev/null bs=1M iflag=direct status=none");
    fs::remove(image, error);
    if (!ok || ddWrite <= 0 || ddRead <= 0) {
        std::fprintf(stderr, "the card test or dd failed on %s: %s\n", image.c_str(),
                     result.error.c_str());
        return 1;
    }
    double ddWriteMBps = double(kImageBytes) / 1e6 / ddWrite;
    double ddReadMBps = double(kImageBytes) / 1e6 / ddRead;
    std::printf("test-card write %.1f MB/s (dd %.1f), read %.1f MB/s (dd %.1f)\n",
                result.writeMBps(), ddWriteMBps, result.readMBps(), ddReadMBps);
    constexpr double kGoalMBps = 200;
    bool goal = result.writeMBps() >= kGoalMBps && result.readMBps() >= kGoalMBps;
    std::printf("goal (at least %.0f MB/s both ways): %s\n", kGoalMBps, goal ? "met" : "missed");
    return goal ? 0 : 1;
}
