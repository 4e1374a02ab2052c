// Skip parked stretches on the real clock: drivlook-cli play runs the viewer session over a
// normal group with an hour parked between two minutes of driving (front camera, small real
// pictures, decoded) at normal speed with --skip-parked (16x, the setting's default), from
// 20 s before the stretch to 20 s after it. From its lines (the play time and the real
// milliseconds since play started) this measures:
// - the parked stretch: wall time against recorded time (goal: under a tenth, 1/16 ideal);
// - the driving before and after it: recorded time per wall second (goal: 1.0 ± 0.05).
// It also times the whole run itself.
//
// Usage: drivlook-bench-parked [CLI [CARD]]  (defaults: ../program/drivlook-cli beside this
// binary, and a card folder in the temporary folder, written once and reused).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/BenchTools.h"
#include "platform/ProcessRunner.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kParkedSeconds = 3600;
constexpr int kAroundSeconds = 20;

void writeCard(const std::string& root) {
    if (fs::exists(root + "/complete")) return;
    fs::remove_all(root);
    std::cerr << "writing the benchmark card into " << root << " ...\n";
    samplecard::SampleCardOptions options = samplecard::smallPictureCard();
    samplecard::makeParkedCard(root, kParkedSeconds, options);
    std::FILE* done = std::fopen((root + "/complete").c_str(), "w");
    if (done) std::fclose(done);
}

// "YYYY.MM.DD hh:mm:ss" of the moment kAroundSeconds before the parked stretch.
std::string startText() {
    const samplecard::DriveMoment parked = samplecard::parkedMomentOf(
        samplecard::SampleCardOptions::makeDefaultStart(), kParkedSeconds);
    const SYSTEMTIME t = samplecard::localTimeAt(parked.startMs - kAroundSeconds * 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

struct Point {
    int64_t playMs = 0;
    int64_t elapsedMs = 0;
};

// Recorded milliseconds per wall millisecond between two points; 0 when none passed.
double pace(const Point& from, const Point& to) {
    const int64_t wall = to.elapsedMs - from.elapsedMs;
    return wall > 0 ? double(to.playMs - from.playMs) / double(wall) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto [cli, card] = bench::cliAndCard(argc, argv, "drivlook-bench-parked-card");
    writeCard(card);
    const fs::path home = fs::temp_directory_path() / "drivlook-bench-parked-settings";
    fs::create_directories(home);
    const int seconds = kParkedSeconds / 16 + 3 * kAroundSeconds;
    ProcessOptions options;
    options.environment = {"TZ=UTC", "XDG_CONFIG_HOME=" + home.string()};
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult result =
        runProcess({cli, "play", card, "--normal", "0", "--from", startText(), "--realtime",
                    "--decode", "--skip-parked", "--seconds", std::to_string(seconds), "--json"},
                   options);
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!result.succeeded()) {
        std::cerr << "drivlook-cli play failed:\n" << result.output << "\n";
        return 1;
    }
    std::optional<Point> first, skipFrom, skipTo, last;
    std::istringstream lines(result.output);
    for (std::string text; std::getline(lines, text);) {
        const json line = json::parse(text, nullptr, false);
        if (!line.is_object() || line.value("state", 1) == 1) continue;
        const Point point{line.value("playTimeMs", int64_t(0)),
                          line.value("elapsedMs", int64_t(0))};
        if (!first) first = point;
        if (line.value("skipping", false)) {
            if (!skipFrom) skipFrom = point;
            skipTo = point;
        }
        last = point;
    }
    if (!first || !skipFrom || !skipTo || !last) {
        std::cerr << "the play did not pass through a skipped stretch:\n" << result.output << "\n";
        return 1;
    }
    const double parkedWall = double(skipTo->elapsedMs - skipFrom->elapsedMs) / 1000.0;
    const double parkedRecorded = double(skipTo->playMs - skipFrom->playMs) / 1000.0;
    const double before = pace(*first, *skipFrom);
    const double after = pace(*skipTo, *last);
    std::cout << "an hour parked between two minutes of driving, played at 1x with Skip parked "
                 "stretches (16x), real clock, decoded:\n"
              << "  parked stretch recorded s   " << parkedRecorded << "\n"
              << "  parked stretch wall s       " << parkedWall << "\n"
              << "  wall / recorded             " << parkedWall / parkedRecorded
              << "  (goal: under 0.1)\n"
              << "  driving before, rec s per s " << before << "  (goal: 1.0 +- 0.05)\n"
              << "  driving after, rec s per s  " << after << "  (goal: 1.0 +- 0.05)\n"
              << "  whole run wall s            " << wallSeconds << "\n";
    const bool met = parkedWall < parkedRecorded / 10 && std::abs(before - 1.0) <= 0.05 &&
                     std::abs(after - 1.0) <= 0.05;
    if (!met) std::cout << "goal missed\n";
    return met ? 0 : 1;
}
