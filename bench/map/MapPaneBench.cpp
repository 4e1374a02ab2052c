// What the map pane costs while playing: the scripted viewer under Xvfb plays a
// three-channel 15 fps event with the OpenStreetMap page on (MapType 5) and with no map
// (MapType 4), side by side in one run. Processor time is that of the viewer and every
// process below it (the web engine's), read from /proc while it runs; the X server's own
// time is shown apart. Start-up and shutdown are taken out by playing twice, for a short
// and a long time, and dividing the difference by the extra seconds played.
// Goal: the map adds at most 0.05 of a core while playing.
//
// Usage: drivlook-bench-map [VIEWER [CARD]]  (defaults: ../program/drivlook beside this
// binary, and a card folder in the temporary folder, written once and reused). Needs Xvfb.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ViewerSettings.h"
#include "common/XServer.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::spawn;
using bench::XServer;

constexpr int kEventSeconds = 20;
constexpr int kEventFps = 15;
constexpr double kShortPlaySeconds = 3;
constexpr double kLongPlaySeconds = 18;
constexpr int kRepeats = 2;

// One three-channel event of kEventSeconds at kEventFps with real pictures and sound.
void writeCard(const std::string& root) {
    if (fs::exists(root + "/complete")) return;
    fs::remove_all(root);
    std::cerr << "writing the benchmark card into " << root << " ...\n";
    samplecard::SampleCardOptions options;
    options.framesPerSecond = kEventFps;
    options.pictures = samplecard::codecPictures();
    samplecard::CardPlan plan;
    samplecard::PlannedRecording event;
    event.event = true;
    event.entryNumber = 1;
    event.start = options.start;
    event.durationSeconds = kEventSeconds;
    event.eventKind = 1;
    event.triggerSecond = kEventSeconds / 2;
    plan.recordings.push_back(event);
    if (!samplecard::writeCard(root, plan, options)) {
        std::cerr << "cannot write the card\n";
        std::exit(1);
    }
    std::ofstream(root + "/complete") << "";
}

long ticksPerSecond() {
    static const long ticks = sysconf(_SC_CLK_TCK);
    return ticks;
}

// Parent process and processor ticks (user + system) of a process, from /proc.
bool readStat(pid_t pid, pid_t& parent, long long& ticks) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return false;
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    long long value = 0, utime = 0, stime = 0;
    fields >> state >> parent;
    for (int field = 5; field <= 13; ++field)
        fields >> value;
    fields >> utime >> stime;
    ticks = utime + stime;
    return bool(fields);
}

// The latest processor ticks seen for every process in the tree below root.
class TreeClock {
  public:
    explicit TreeClock(pid_t root) : root_(root) {}

    void sample() {
        std::map<pid_t, pid_t> parents;
        std::map<pid_t, long long> ticks;
        DIR* proc = opendir("/proc");
        if (!proc) return;
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = std::atoi(entry->d_name);
            pid_t parent = 0;
            long long used = 0;
            if (pid > 0 && readStat(pid, parent, used)) {
                parents[pid] = parent;
                ticks[pid] = used;
            }
        }
        closedir(proc);
        for (const auto& [pid, used] : ticks)
            if (below(pid, parents)) seen_[pid] = std::max(seen_[pid], used);
    }
    double seconds() const {
        long long total = 0;
        for (const auto& [pid, used] : seen_)
            total += used;
        return double(total) / ticksPerSecond();
    }
    size_t processes() const { return seen_.size(); }

  private:
    bool below(pid_t pid, const std::map<pid_t, pid_t>& parents) const {
        for (int depth = 0; depth < 16 && pid > 1; ++depth) {
            if (pid == root_) return true;
            auto parent = parents.find(pid);
            if (parent == parents.end()) return false;
            pid = parent->second;
        }
        return false;
    }

    pid_t root_;
    std::map<pid_t, long long> seen_;
};

double processSeconds(pid_t pid) {
    pid_t parent = 0;
    long long ticks = 0;
    return readStat(pid, parent, ticks) ? double(ticks) / ticksPerSecond() : 0;
}

struct Run {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double xServerSeconds = 0;
    size_t processes = 0;
    bool ok = false;
};

// One scripted run of the viewer: open the card, load its event, play, quit.
Run playOnce(const std::string& viewer, const std::string& card, double seconds,
             const std::vector<std::string>& environment, const XServer& x,
             const std::string& logPath) {
    const double xBefore = processSeconds(x.pid);
    const auto start = Clock::now();
    std::ostringstream play;
    play << seconds;
    const pid_t pid =
        spawn({viewer, "--card", card, "--load", "event:0", "--play", play.str(), "--quit"},
              environment, logPath);
    TreeClock tree(pid);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        tree.sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Run run;
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = tree.seconds();
    run.processes = tree.processes();
    run.xServerSeconds = processSeconds(x.pid) - xBefore;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A settings folder of its own for each map type: the viewer seeds it from the program
// folder, then the map type is set.
std::string settingsHome(const std::string& programFolder, int mapType, const std::string& base) {
    const std::string home = base + "/config-maptype-" + std::to_string(mapType);
    fs::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ViewerSettings settings = ViewerSettings::load(programFolder);
    settings.writeInt("MAP", "MapType", mapType);
    return home;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::absolute(argv[0]).parent_path();
    const fs::path programFolder = self.parent_path() / "program";
    const std::string viewer = argc > 1 ? argv[1] : (programFolder / "drivlook").string();
    const std::string card =
        argc > 2 ? argv[2] : (fs::temp_directory_path() / "drivlook-bench-map-card").string();
    writeCard(card);
    const std::string work = (fs::temp_directory_path() / "drivlook-bench-map").string();
    fs::create_directories(work + "/runtime");
    fs::permissions(work + "/runtime", fs::perms::owner_all);

    XServer x;
    if (x.display.empty()) {
        std::cerr << "cannot start Xvfb\n";
        return 1;
    }
    struct Config {
        const char* name;
        int mapType;
        std::vector<std::string> environment;
        double shortCpu = 0, longCpu = 0, shortX = 0, longX = 0;
    };
    std::vector<Config> configs = {{"no map (MapType 4)", 4, {}},
                                   {"OpenStreetMap (MapType 5)", 5, {}}};
    for (Config& config : configs)
        config.environment = {
            "DISPLAY=" + x.display,
            "XDG_CONFIG_HOME=" + settingsHome(programFolder.string(), config.mapType, work),
            "XDG_RUNTIME_DIR=" + work + "/runtime",
            "QTWEBENGINE_DISABLE_SANDBOX=1",
            "QT_LOGGING_RULES=qt.webenginecontext.info=false",
            "TZ=UTC"};
    // Interleaved, so that the machine's other load falls on both alike; the least of the
    // repeats counts.
    bool ok = true;
    for (int repeat = 0; repeat < kRepeats; ++repeat)
        for (Config& config : configs)
            for (double seconds : {kShortPlaySeconds, kLongPlaySeconds}) {
                const std::string log = work + "/viewer.log";
                Run run = playOnce(viewer, card, seconds, config.environment, x, log);
                ok = ok && run.ok;
                if (!run.ok) std::cerr << std::ifstream(log).rdbuf() << "\n";
                std::cout << config.name << ", play " << seconds << " s: " << run.cpuSeconds
                          << " s processor in " << run.processes << " processes, "
                          << run.wallSeconds << " s wall, X server " << run.xServerSeconds << " s"
                          << (run.ok ? "" : "  (viewer failed)") << std::endl;
                double& cpu = seconds == kShortPlaySeconds ? config.shortCpu : config.longCpu;
                double& xs = seconds == kShortPlaySeconds ? config.shortX : config.longX;
                cpu = repeat == 0 ? run.cpuSeconds : std::min(cpu, run.cpuSeconds);
                xs = repeat == 0 ? run.xServerSeconds : std::min(xs, run.xServerSeconds);
            }
    const double extra = kLongPlaySeconds - kShortPlaySeconds;
    std::cout << "\nprocessor time while playing, per second played (viewer and its "
                 "processes; X server apart):\n";
    for (const Config& config : configs)
        std::cout << "  " << config.name << ": " << (config.longCpu - config.shortCpu) / extra
                  << " of a core (X server " << (config.longX - config.shortX) / extra << ")\n";
    const double added =
        ((configs[1].longCpu - configs[1].shortCpu) - (configs[0].longCpu - configs[0].shortCpu)) /
        extra;
    std::cout << "  the map adds " << added << " of a core (goal: at most 0.05)\n";
    return ok ? 0 : 1;
}
