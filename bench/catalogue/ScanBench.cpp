// Scanning a large card: 5,000 recordings (2,500 events and 2,500 normal files on channel 1,
// one or two frames each) with a warm cache. Goal: under 0.5 s per scan.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/CatalogueScanner.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;

// Even and odd recordings alternate between the two kinds, 5,000 in all.
constexpr int kRecordingsPerKind = 2500;

// Any card left from an earlier run is removed first. Every folder is created, but only ch1
// receives recordings.
std::string makeLargeCard() {
    std::string root = (std::filesystem::temp_directory_path() / "drivlook-bench-card").string();
    std::filesystem::remove_all(root);
    for (const char* folder :
         {"ch1/event", "ch1/normal", "ch2/event", "ch2/normal", "ch3/event", "ch3/normal",
          "audio/event", "audio/normal", "memo", "log", "config"})
        std::filesystem::create_directories(root + "/" + folder);
    int64_t start = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0));
    for (int i = 0; i < 2 * kRecordingsPerKind; ++i) {
        samplecard::VideoPairPlan pairPlan;
        // Even i are events and odd i are normal recordings.
        bool event = i % 2 == 0;
        pairPlan.entryNumber = i + 1;
        // Starts are 20 s apart, so 5,000 recordings span 100,000 s, about 27.8 hours.
        pairPlan.start = samplecard::localTimeAt(start + int64_t(i) * 20000);
        pairPlan.frameCount = 2;
        pairPlan.pictures = [](const samplecard::PictureRequest&) {
            return std::string(8, '\x11');
        };
        if (event) {
            pairPlan.eventKind = 1;
            pairPlan.triggerFrame = 1;
        }
        samplecard::writeVideoPair(root + (event ? "/ch1/event" : "/ch1/normal"), pairPlan);
    }
    return root;
}

void BM_ScanLargeCard(benchmark::State& state) {
    setenv("TZ", "KST-9", 1);
    // The static builds the card only once, even though the framework may call this function
    // several times.
    static const std::string root = makeLargeCard();
    LanguageTable texts;
    CatalogueScanner scanner(texts);
    size_t listed = 0;
    for (auto _ : state) {
        CatalogueScanResult result = scanner.scan(root);
        // Only the last scan's count survives to be reported as the counter.
        listed = result.lists.eventPaths.size() + result.lists.normalPaths.size();
        // Keeps the scan result alive so the compiler cannot drop the scan as unused.
        benchmark::DoNotOptimize(result);
    }
    state.counters["recordings"] = double(listed);
}
BENCHMARK(BM_ScanLargeCard)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
