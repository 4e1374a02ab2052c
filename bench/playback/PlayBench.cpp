// What playing costs, measured on drivlook-cli play as the viewer's play clock runs it:
// - a three-channel 720×480 MPEG-4 event recorded at 30 fps, played at normal speed on the
//   real clock with every frame decoded and the viewer's Deblock setting on: processor time
//   per second of recording (goal: at most 0.10 s per second);
// - a ten-minute normal group (three channels, 10 fps) played through with decoding on the
//   virtual clock: peak resident memory after the first minute and at the end (goal: flat);
// - for both, processor time per second of recording on the session's thread (the window's
//   thread in the viewer: it only paints) apart from the decode workers, over the first and
//   the last minute played (goal: flat, the session's thread a small share).
//
// Usage: drivlook-bench-play [CLI [CARD]]  (defaults: ../program/drivlook-cli beside this
// binary, and a card folder in the temporary folder, written once and reused).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/BenchCards.h"
#include "common/BenchTools.h"
#include "platform/ProcessRunner.h"
#include "platform/ProfileFile.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;
using bench::writeRecording;
using nlohmann::json;

constexpr int kEventSeconds = 20;
constexpr int kEventFps = 30;
constexpr int kNormalFiles = 6;
constexpr int kNormalFileSeconds = 100;
constexpr int kNormalFps = 10;

void writeCard(const std::string& root) {
    if (fs::exists(root + "/complete")) return;
    fs::remove_all(root);
    for (const char* folder : {"ch1/event", "ch1/normal", "ch2/event", "ch2/normal", "ch3/event",
                               "ch3/normal", "audio/event", "audio/normal", "memo", "log"})
        fs::create_directories(root + "/" + folder);
    std::cerr << "writing the benchmark card into " << root << " ...\n";
    const samplecard::PictureSource pictures = samplecard::codecPictures();
    const int64_t t0 = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30));
    writeRecording(root, "event", 1, t0, kEventSeconds, kEventFps, pictures);
    for (int k = 0; k < kNormalFiles; ++k)
        writeRecording(root, "normal", 2 + k, t0 + 3600000 + int64_t(k) * kNormalFileSeconds * 1000,
                       kNormalFileSeconds, kNormalFps, pictures);
    std::FILE* done = std::fopen((root + "/complete").c_str(), "w");
    if (done) std::fclose(done);
}

// The viewer's settings the CLI reads, in a folder of the benchmark's own (so the user's
// settings are neither read nor changed), with the Deblock setting on.
std::string settingsHome(const std::string& cli) {
    const fs::path home = fs::temp_directory_path() / "drivlook-bench-play-settings";
    fs::create_directories(home);
    ProcessOptions options;
    options.environment = {"XDG_CONFIG_HOME=" + home.string()};
    runProcess({cli, "scan", home.string()}, options);  // puts the settings file in place
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path().filename() == "rovududo.ini")
            ProfileFile::writeInt(entry.path().string(), "SYSTEM", "Deblock", 1);
    return home.string();
}

// Runs the CLI's play with --bench and returns the figures it printed last.
json play(const std::string& cli, const std::string& home,
          const std::vector<std::string>& arguments) {
    std::vector<std::string> command{cli, "play"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back("--bench");
    ProcessOptions options;
    options.environment = {"TZ=UTC", "XDG_CONFIG_HOME=" + home};
    const ProcessResult result = runProcess(command, options);
    if (!result.succeeded()) {
        std::cerr << "drivlook-cli play failed:\n" << result.output << "\n";
        return json::object();
    }
    std::istringstream lines(result.output);
    json figures = json::object();
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') figures = json::parse(line, nullptr, false);
    return figures;
}

// Processor time per recording second on the session's thread and on the workers.
void printThreads(const json& figures) {
    std::cout << "  session thread s per s      first minute "
              << figures.value("sessionThreadCpuPerSecondFirstMinute", 0.0) << ", last minute "
              << figures.value("sessionThreadCpuPerSecondLastMinute", 0.0) << "\n"
              << "  decode workers s per s      first minute "
              << figures.value("workerCpuPerSecondFirstMinute", 0.0) << ", last minute "
              << figures.value("workerCpuPerSecondLastMinute", 0.0) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const auto [cli, card] = bench::cliAndCard(argc, argv, "drivlook-bench-play-card");
    writeCard(card);
    const std::string home = settingsHome(cli);

    const json event = play(cli, home, {card, "--event", "0", "--realtime", "--decode"});
    std::cout << "three-channel 720x480 30 fps event at normal speed (real clock, decoded, "
                 "Deblock 1):\n"
              << "  recording seconds played   " << event.value("recordingSeconds", 0.0) << "\n"
              << "  frames decoded             " << event.value("framesDecoded", 0) << "\n"
              << "  processor seconds          " << event.value("cpuSeconds", 0.0) << "\n"
              << "  processor s per recording s " << event.value("cpuPerRecordingSecond", 0.0)
              << "  (goal: at most 0.10)\n";
    printThreads(event);

    const json normal = play(cli, home, {card, "--normal", "0", "--decode"});
    std::cout << "ten-minute normal group, three channels (virtual clock, decoded):\n"
              << "  recording seconds played   " << normal.value("recordingSeconds", 0.0) << "\n"
              << "  frames decoded             " << normal.value("framesDecoded", 0) << "\n"
              << "  peak RSS after 1 minute    " << normal.value("peakRssKbAtOneMinute", -1)
              << " KiB\n"
              << "  peak RSS after 10 minutes  " << normal.value("peakRssKb", -1)
              << " KiB  (goal: flat)\n";
    printThreads(normal);
    return event.empty() || normal.empty() ? 1 : 0;
}
