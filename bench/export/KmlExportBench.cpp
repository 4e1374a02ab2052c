// KML export of a one-hour log (3600 records) against GPSBabel converting the same log
// (gpsbabel -i nmea -o kml). Ours: load the log and write the document; GPSBabel: the same
// from the command line. Both write into a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "export/ExportMessages.h"
#include "export/KmlExportWorker.h"
#include "export/KmlLogSource.h"
#include "formats/CInfoLogFile.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleDrive.h"

namespace {

// The constructor writes one hour of generated drive samples as log number 1 in its own temporary
// folder. The destructor removes that folder again.
struct HourLog {
    std::filesystem::path folder;
    std::string logPath;

    HourLog() {
        folder = std::filesystem::temp_directory_path() / "drivlook-kml-bench";
        std::filesystem::create_directories(folder);
        auto samples = dl::samplecard::makeDriveSamples(
            dl::samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0), 3600);
        // Keeps the returned path, since both benchmarks read the log from it.
        logPath = dl::samplecard::writeNmeaLog(folder.string(), 1, samples);
    }
    ~HourLog() { std::filesystem::remove_all(folder); }
};

// The log is created on first use by either benchmark and removed at program exit, so both compare
// against the same file.
const HourLog& hourLog() {
    static HourLog log;
    return log;
}

void BM_KmlExportOneHourLog(benchmark::State& state) {
    const HourLog& log = hourLog();
    std::string out = (log.folder / "ours.kml").string();
    for (auto _ : state) {
        // The log is loaded anew in every iteration, so the timed work covers loading as well as
        // writing, matching what GPSBabel does.
        dl::CInfoLogFile file;
        dl::NullWorkerHost host;
        file.Load(log.logPath, host, 4);
        dl::KmlExportWorker worker(out, {.iconServer = "file:///opt/drivlook"},
                                   dl::KmlTexts::defaults(), {dl::kmlFixesOf(file)});
        if (worker.run(host) != dl::kExportDone) state.SkipWithError("export failed");
    }
    // The output file's size is read after the last iteration has written it.
    state.counters["bytes"] = double(std::filesystem::file_size(out));
}
BENCHMARK(BM_KmlExportOneHourLog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GpsbabelOneHourLog(benchmark::State& state) {
    const HourLog& log = hourLog();
    std::string out = (log.folder / "gpsbabel.kml").string();
    // The paths are wrapped in single quotes so the shell passes them through unsplit.
    std::string command = "gpsbabel -i nmea -f '" + log.logPath + "' -o kml -F '" + out + "'";
    for (auto _ : state) {
        // A non-zero exit status marks the benchmark as skipped.
        if (std::system(command.c_str()) != 0) state.SkipWithError("gpsbabel failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(out));
}
BENCHMARK(BM_GpsbabelOneHourLog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
