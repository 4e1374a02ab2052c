// Log loading speed: an hour of the recorder's NMEA log (3600 seconds, about 1.7 MB),
// from the file and from memory. Throughput is reported as bytes per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "formats/CInfoLogFile.h"
#include "platform/ProfileFile.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;

// Built once on first call and shared by both benchmarks and the file fixture; its size is the
// byte count reported per iteration.
const std::string& hourOfLogText() {
    static std::string text = samplecard::nmeaLogText(
        samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0), 3600));
    return text;
}

// The hour's log as a file, removed at exit.
class HourLogFile {
  public:
    HourLogFile() {
        // A random number in the name keeps concurrent runs from sharing one temporary file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("drivlook-bench-log-" + std::to_string(std::random_device{}()) + ".log"))
                    .string();
        writeFileAtomically(path_, hourOfLogText());
    }
    ~HourLogFile() {
        // Removal errors are ignored so the destructor never throws at exit.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void LoadHourOfLogFromFile(benchmark::State& state) {
    // Static, so the file is written once outside the timed loop and removed at program exit.
    static HourLogFile file;
    NullWorkerHost host;
    int records = 0;
    for (auto _ : state) {
        // A fresh log each iteration; records keeps the last count for the counter.
        CInfoLogFile log;
        log.Load(file.path(), host, 2);
        records = log.recordCount();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(hourOfLogText().size()));
    state.counters["records"] = records;
}
BENCHMARK(LoadHourOfLogFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadHourOfLogInMemory(benchmark::State& state) {
    const std::string& text = hourOfLogText();
    NullWorkerHost host;
    // One object reused across iterations, unlike the file benchmark.
    CInfoLogFile log;
    for (auto _ : state) {
        log.LoadBytes(text, host, 2);
        benchmark::DoNotOptimize(log.recordCount());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(LoadHourOfLogInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
