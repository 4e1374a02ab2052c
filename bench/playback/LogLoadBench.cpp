// Loading a log as the viewer's log flow does, measured on drivlook-cli load-log: a one-hour
// log with one-minute normal files on three cameras (180 preview files), loaded with the
// camera previews of its span on a warm cache (goal: under 2 s of elapsed time).
//
// Usage: drivlook-bench-log-load [CLI [CARD]]  (defaults: ../program/drivlook-cli beside this
// binary, and a card folder in the temporary folder, written once and reused).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "common/BenchTools.h"
#include "platform/ProcessRunner.h"
#include "samplecard/SampleCard.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;

constexpr int kFiles = 60;
constexpr int kFileSeconds = 60;

void writeCard(const std::string& root) {
    if (fs::exists(root + "/complete")) return;
    fs::remove_all(root);
    std::cerr << "writing the benchmark card into " << root << " ...\n";
    samplecard::SampleCardOptions options;
    options.framesPerSecond = 1;
    const int64_t t0 = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0));
    samplecard::CardPlan plan;
    for (int k = 0; k < kFiles; ++k) {
        samplecard::PlannedRecording file;
        file.entryNumber = k + 1;
        file.start = samplecard::localTimeAt(t0 + int64_t(k) * kFileSeconds * 1000);
        file.durationSeconds = kFileSeconds;
        file.audio = false;
        plan.recordings.push_back(file);
    }
    plan.logs.push_back({kFiles + 1, samplecard::localTimeAt(t0), kFiles * kFileSeconds});
    if (!samplecard::writeCard(root, plan, options)) {
        std::cerr << "cannot write the card\n";
        return;
    }
    std::FILE* done = std::fopen((root + "/complete").c_str(), "w");
    if (done) std::fclose(done);
}

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run {
    bool ok = false;
    double elapsedSeconds = 0;
    double cpuSeconds = 0;
};

Run loadLog(const std::string& cli, const std::string& card) {
    ProcessOptions options;
    options.environment = {"TZ=UTC"};
    const double cpuBefore = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = runProcess({cli, "load-log", card, "--log", "0"}, options);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result.succeeded()) std::cerr << "drivlook-cli load-log failed:\n" << result.output;
    return {result.succeeded(), elapsed.count(), childCpuSeconds() - cpuBefore};
}

}  // namespace

int main(int argc, char** argv) {
    const auto [cli, card] = bench::cliAndCard(argc, argv, "drivlook-bench-log-load-card");
    writeCard(card);
    loadLog(cli, card);  // warms the cache
    const Run run = loadLog(cli, card);
    std::cout << "one-hour log with 3 x " << kFiles << " one-minute preview files (warm cache):\n"
              << "  elapsed seconds    " << run.elapsedSeconds << "  (goal: under 2)\n"
              << "  processor seconds  " << run.cpuSeconds << "\n";
    return run.ok ? 0 : 1;
}
