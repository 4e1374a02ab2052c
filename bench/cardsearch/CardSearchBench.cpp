// The card-wide search over a generated card of 24 hours: 5,000 recordings of 17 s on three
// cameras at 10 fps (2.55 million frames; every 25th recording an event) with their sound,
// and 24 hour-long GPS/sensor logs. Goals: the first search (no cache) under 2 s, a
// repeated one (cache beside the settings, warm) under 0.1 s. Both read the card through
// the page cache, as right after the card was opened; CPU time is the whole process's.
//
// The generated card is kept in the temporary folder between runs. Its sound data files are
// sparse: with whole indexes, the search reads only the indexes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cardsearch/CardSearch.h"
#include "cardsearch/TelemetryCache.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/RecordLayout.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;
namespace fs = std::filesystem;

constexpr int kRecordings = 5000;
constexpr int kRecordingSeconds = 17;
// The step of 17.28 s is 280 ms longer than a 17 s recording, so consecutive recordings on the
// card never overlap in time.
constexpr int64_t kRecordingStepMs = 17280;  // 5,000 of them fill 24 hours
constexpr int kFramesPerSecond = 10;
constexpr int kLogHours = 24;
constexpr int kAudioBlockMs = 100;
// Each sound block takes this many bytes in the data file, and the index offsets step by exactly
// this amount.
constexpr size_t kAudioRecordBytes = 2 + 16 + samplecard::kAudioBlockBytes + 2;

// The static local is built once, on first call, so every caller gets the same folder path.
const fs::path& benchRoot() {
    static const fs::path root = fs::temp_directory_path() / "drivlook-bench-cardsearch";
    return root;
}

// Writes one recording's sound as an index file plus a data file of matching size. 17 s at 100 ms
// per block gives 170 entries. Entry i points at offset i × kAudioRecordBytes and carries the
// local time startMs + i × 100 ms. For example, entry 3 sits at 3 × kAudioRecordBytes and is 300
// ms in.
void writeSound(const std::string& folder, int number, int64_t startMs) {
    std::vector<samplecard::AudioIndexEntry> entries;
    int blocks = kRecordingSeconds * 1000 / kAudioBlockMs;
    for (int i = 0; i < blocks; ++i) {
        samplecard::AudioIndexEntry entry;
        entry.offset = uint32_t(size_t(i) * kAudioRecordBytes);
        entry.size = uint32_t(samplecard::kAudioBlockBytes);
        entry.time = samplecard::localTimeAt(startMs + int64_t(i) * kAudioBlockMs);
        entries.push_back(entry);
    }
    samplecard::IndexTrailer trailer;
    trailer.formatVersion = 2;
    trailer.codecKind = 101;
    trailer.entryCount = uint32_t(entries.size());
    std::string title = samplecard::entryTitle(number, samplecard::localTimeAt(startMs));
    samplecard::writeCardFile(folder, title + ".adx",
                              samplecard::encodeAudioIndex(entries, trailer));
    std::string data = folder + "/" + title + ".add";
    { std::ofstream create(data); }
    // Resizing an empty file extends it without writing any bytes. The size must still reach the
    // end of the last block, 170 × kAudioRecordBytes, or the last index entries would point past
    // the data.
    fs::resize_file(data, size_t(blocks) * kAudioRecordBytes);
}

void writeRecording(const fs::path& root, int i, int64_t startMs) {
    // Recordings with i = 24, 49, …, 4999 are events: every 25th recording, 200 in all.
    bool event = i % 25 == 24;
    const char* kind = event ? "event" : "normal";
    for (int channel = 0; channel < 3; ++channel) {
        samplecard::VideoPairPlan video;
        video.channel = channel;
        video.entryNumber = i + 1;
        video.start = samplecard::localTimeAt(startMs);
        video.framesPerSecond = kFramesPerSecond;
        // 17 s at 10 fps gives 170 frames with a key frame every 10 frames, one per second. An
        // event's trigger frame, 70, falls 7 s in.
        video.frameCount = kRecordingSeconds * kFramesPerSecond;
        video.keyFrameInterval = kFramesPerSecond;
        // Every picture is the same 8 bytes; the search reads none of the picture contents.
        video.pictures = [](const samplecard::PictureRequest&) { return std::string(8, '\x11'); };
        if (event) {
            video.eventKind = 2;
            video.triggerFrame = 7 * kFramesPerSecond;
        }
        // Channel 0 goes to ch1, so the folders are ch1 to ch3, each split into event or normal.
        std::string folder = (root / ("ch" + std::to_string(channel + 1)) / kind).string();
        samplecard::writeVideoPair(folder, video);
    }
    writeSound((root / "audio" / kind).string(), i + 1, startMs);
}

// The lambda runs once per process. A card is reused only if the "complete" marker exists, and the
// marker is written last. A half-written card from an interrupted run is therefore wiped and
// generated again from scratch.
const std::string& largeCard() {
    static const std::string root = [] {
        const fs::path& root = benchRoot();
        if (fs::exists(root / "complete")) return root.string();
        fs::remove_all(root);
        for (const char* folder :
             {"ch1/event", "ch1/normal", "ch2/event", "ch2/normal", "ch3/event", "ch3/normal",
              "audio/event", "audio/normal", "memo", "log", "config"})
            fs::create_directories(root / folder);
        int64_t start = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 0, 0, 0));
        for (int i = 0; i < kRecordings; ++i)
            writeRecording(root, i, start + int64_t(i) * kRecordingStepMs);
        // Log h starts at start + h × 3,600,000 ms, holds 3600 samples and is numbered h + 1. For
        // example, log 3 starts at 02:00.
        for (int hour = 0; hour < kLogHours; ++hour) {
            auto samples = samplecard::makeDriveSamples(
                samplecard::localTimeAt(start + int64_t(hour) * 3600000), 3600);
            samplecard::writeNmeaLog((root / "log").string(), hour + 1, samples);
        }
        std::ofstream(root / "complete") << "ok\n";
        return root.string();
    }();
    return root;
}

// The cache lives outside the card folder, so removing it never touches the generated card.
std::string cacheFolder() {
    return (fs::temp_directory_path() / "drivlook-bench-cardsearch-cache").string();
}

// Sets acceleration, speed, all four car-signal bits and GPS loss at once, so the search evaluates
// each of these criteria.
CardSearchCriteria everyCriterion() {
    CardSearchCriteria criteria;
    criteria.accelG = 0.5;
    criteria.speedOverKmh = 44;
    criteria.signalBits = kCarSignalBrake | kCarSignalLeft | kCarSignalRight | kCarSignalEmergency;
    criteria.gpsLost = true;
    return criteria;
}

// The counters are overwritten on every call, so the reported figures are those of the last
// iteration.
void searchOnce(benchmark::State& state, const CardTelemetryOptions& options) {
    NullWorkerHost host;
    std::optional<CardTelemetry> card = CardTelemetry::read(largeCard(), options, host);
    std::vector<CardHit> hits = searchCard(*card, everyCriterion());
    state.counters["files"] = double(card->stats().sources);
    state.counters["fromCache"] = double(card->stats().fromCache);
    state.counters["seconds"] = double(card->seconds().size());
    state.counters["hits"] = double(hits.size());
}

// The argument is the number of reading threads, 1 or 2. Each of the 3 iterations must find no
// cache, so every timed read builds the telemetry from the card itself.
void BM_FirstSearch(benchmark::State& state) {
    setenv("TZ", "KST-9", 1);
    largeCard();
    CardTelemetryOptions options;
    options.cacheFolder = cacheFolder();
    options.threads = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The cache is removed with timing paused, so the deletion does not count towards the
        // measured search time.
        fs::remove_all(options.cacheFolder);
        state.ResumeTiming();
        searchOnce(state, options);
    }
}
BENCHMARK(BM_FirstSearch)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// Uses the default thread count, unlike the first-search benchmark.
void BM_RepeatedSearch(benchmark::State& state) {
    setenv("TZ", "KST-9", 1);
    largeCard();
    CardTelemetryOptions options;
    options.cacheFolder = cacheFolder();
    NullWorkerHost host;
    // The result is discarded: this untimed read only leaves a cache behind for every timed read
    // in the loop to find.
    CardTelemetry::read(largeCard(), options, host);  // warms the cache
    for (auto _ : state)
        searchOnce(state, options);
}
BENCHMARK(BM_RepeatedSearch)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
