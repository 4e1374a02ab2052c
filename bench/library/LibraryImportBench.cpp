// Importing a full card into the library: a card of three cameras, sound and logs written by
// the sample-card writer at a real card's size (15 fps, pictures of 40 KB key frames and
// 12 KB predicted frames: about 0.6 MB a second of driving, 2.2 GB an hour), imported into a
// new SQLite library by a process of its own. Goals: the import is bound by reading its files
// once (the bytes it reads stay within 5 % of the card's, and it takes at most 1.5 times as
// long as `sha256sum` over the same files, with the file cache warm for both); memory flat
// (its peak resident set grows by less than 64 MiB from a card a tenth as long).
//
//   drivlook-bench-library-import [--hours H]      (default 1; 0.1 for a quick run)
//
// Prints each figure it measured; exits 1 when a goal is missed or the work fails.
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "library/LibraryImport.h"
#include "platform/ProcessRunner.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRecordingSeconds = 60;
constexpr int kFramesPerSecond = 15;
constexpr size_t kKeyFrameBytes = 40000;
constexpr size_t kPredictedFrameBytes = 12000;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Pictures of a real card's size: a start code and filler bytes.
std::string sizedPicture(const samplecard::PictureRequest& request) {
    std::string picture(request.keyFrame ? kKeyFrameBytes : kPredictedFrameBytes,
                        char(0x40 + request.frameIndex % 64));
    picture.replace(
        0, 4,
        request.keyFrame ? std::string("\x00\x00\x01\xB0", 4) : std::string("\x00\x00\x01\xB6", 4));
    return picture;
}

bool writeFullCard(const std::string& root, double hours) {
    samplecard::SampleCardOptions options;
    options.framesPerSecond = kFramesPerSecond;
    options.pictures = sizedPicture;
    const int64_t t0 = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 8, 0, 0));
    int recordings = std::max(1, int(std::lround(hours * 3600 / kRecordingSeconds)));
    samplecard::CardPlan plan;
    for (int k = 0; k < recordings; ++k) {
        samplecard::PlannedRecording recording;
        recording.entryNumber = k + 1;
        recording.start = samplecard::localTimeAt(t0 + int64_t(k) * kRecordingSeconds * 1000);
        recording.durationSeconds = kRecordingSeconds;
        plan.recordings.push_back(recording);
    }
    // One log an hour, as the recorder writes them.
    for (int logged = 0, n = 0; logged < recordings * kRecordingSeconds; logged += 3600, ++n)
        plan.logs.push_back({recordings + 1 + n, samplecard::localTimeAt(t0 + logged * 1000LL),
                             std::min(3600, recordings * kRecordingSeconds - logged)});
    return samplecard::writeCard(root, plan, options);
}

int64_t cardBytes(const std::string& root) {
    int64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) total += int64_t(entry.file_size());
    return total;
}

// The bytes this process has read through read() and its peak resident set (KiB).
int64_t bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child's part: imports the card and prints "seconds bytesRead peakKb newFiles".
int importChild(int argc, char** argv, const std::string& card, const std::string& url) {
    QCoreApplication application(argc, argv);
    try {
        std::unique_ptr<LibraryStorage> storage = openLibraryStorage(url);
        ImportOptions options;
        options.vehicle = "Bench";
        NullWorkerHost host;
        int64_t readBefore = bytesRead();
        Clock::time_point start = Clock::now();
        std::optional<ImportResult> result = importCard(*storage, card, options, host);
        double took = secondsSince(start);
        if (!result || !result->unreadable.empty() || result->trips.empty()) return 1;
        std::printf("%.3f %lld %ld %d\n", took, static_cast<long long>(bytesRead() - readBefore),
                    peakResidentKb(), result->newFiles);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "import: " << error.what() << "\n";
        return 1;
    }
}

struct ImportRun {
    double seconds = 0;
    int64_t bytesRead = 0;
    long peakKb = 0;
    int newFiles = 0;
};

std::optional<ImportRun> importInChild(const std::string& card, const std::string& library) {
    fs::remove(library);
    ProcessResult run = runProcess(
        {fs::read_symlink("/proc/self/exe").string(), "--import-child", card, "sqlite:" + library});
    ImportRun figures;
    std::istringstream out(run.output);
    if (!run.succeeded() ||
        !(out >> figures.seconds >> figures.bytesRead >> figures.peakKb >> figures.newFiles)) {
        std::cerr << "the import of " << card << " failed:\n" << run.output;
        return std::nullopt;
    }
    return figures;
}

// Wall time of a shell command over every file of the card; none when it fails.
std::optional<double> timeOverFiles(const std::string& card, const std::string& command) {
    Clock::time_point start = Clock::now();
    ProcessResult run = runProcess(
        {"sh", "-c", "find \"$0\" -type f -print0 | xargs -0 " + command + " > /dev/null", card});
    if (!run.succeeded()) {
        std::cerr << command << " failed:\n" << run.output;
        return std::nullopt;
    }
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--import-child")
        return importChild(argc, argv, argv[2], argv[3]);
    double hours = 1;
    if (argc == 3 && std::string(argv[1]) == "--hours")
        hours = std::stod(argv[2]);
    else if (argc != 1) {
        std::cerr << "usage: drivlook-bench-library-import [--hours H]\n";
        return 2;
    }
    setenv("TZ", "KST-9", 1);
    fs::path folder = fs::temp_directory_path() / "drivlook-bench-library-import";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string full = (folder / "full card").string(), small = (folder / "short card").string();
    Clock::time_point writing = Clock::now();
    if (!writeFullCard(full, hours) || !writeFullCard(small, hours / 10)) {
        std::cerr << "drivlook-bench-library-import: cannot write the cards into " << folder
                  << "\n";
        fs::remove_all(folder);
        return 1;
    }
    int64_t bytes = cardBytes(full);
    std::printf("card of %.2f h: %.1f MB written in %.1f s\n", hours, bytes / 1e6,
                secondsSince(writing));
    bool ok = false;
    std::optional<double> warm = timeOverFiles(full, "cat");
    std::optional<double> cat = timeOverFiles(full, "cat");
    std::optional<double> sha = timeOverFiles(full, "sha256sum");
    std::optional<ImportRun> import = importInChild(full, (folder / "full.sqlite").string());
    std::optional<ImportRun> shortImport = importInChild(small, (folder / "short.sqlite").string());
    if (warm && cat && sha && import && shortImport) {
        double readRatio = double(import->bytesRead) / double(bytes);
        bool readOnce = readRatio <= 1.05;
        bool fast = import->seconds <= 1.5 * *sha;
        bool flat = import->peakKb - shortImport->peakKb < 64 * 1024;
        std::printf("  cat        %7.2f s  %6.0f MB/s\n", *cat, bytes / 1e6 / *cat);
        std::printf("  sha256sum  %7.2f s  %6.0f MB/s\n", *sha, bytes / 1e6 / *sha);
        std::printf(
            "  import     %7.2f s  %6.0f MB/s  %d files  (goal: at most 1.5 x sha256sum)%s\n",
            import->seconds, bytes / 1e6 / import->seconds, import->newFiles,
            fast ? "" : "  TOO SLOW");
        std::printf("  read by the import: %.1f MB, %.3f x the card  (goal: at most 1.05)%s\n",
                    import->bytesRead / 1e6, readRatio, readOnce ? "" : "  READ TOO MUCH");
        std::printf("  peak memory: %ld KiB importing the card, %ld KiB a tenth of it%s\n",
                    import->peakKb, shortImport->peakKb, flat ? "" : "  GREW");
        ok = readOnce && fast && flat;
    }
    fs::remove_all(folder);
    if (!ok) std::cerr << "drivlook-bench-library-import: a goal was missed or the work failed\n";
    return ok ? 0 : 1;
}
