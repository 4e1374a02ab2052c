// Reader speed: loading an hour of video indexes, and rebuilding frame lists by scanning
// data files that lost their index. Throughput is reported as bytes per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "formats/CInfoAdxFile.h"
#include "formats/CInfoVdxFile.h"
#include "formats/DataFileScan.h"
#include "platform/FileSearch.h"
#include "platform/SystemTime.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace {

using namespace dl;

// A folder of bench files, made once per process and removed at exit.
class BenchFolder {
  public:
    // A random suffix keeps two processes running at the same time from sharing, or deleting, each
    // other's files.
    BenchFolder() {
        path_ = (std::filesystem::temp_directory_path() /
                 ("drivlook-bench-" + std::to_string(std::random_device{}())))
                    .string();
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

BenchFolder& folder() {
    // Created on first use and removed when static objects are destroyed at exit.
    static BenchFolder instance;
    return instance;
}

// Compressed-looking pictures: random bytes (so FF turns up about every 256 bytes), sized
// like 720×480 MPEG-4 at the recorder's quality.
samplecard::PictureSource randomPictures() {
    return [](const samplecard::PictureRequest& request) {
        // The seed depends only on frame and channel, so every run writes the same bytes, e.g.
        // frame 2 on channel 1 uses seed 15839.
        std::mt19937 random(uint32_t(request.frameIndex * 7919 + request.channel));
        size_t size = request.keyFrame ? 30000 : 9000;
        std::string picture(size, '\0');
        for (char& byte : picture)
            byte = char(random());
        // The first four bytes become a start code, one kind for key frames and another for the
        // rest, so the scanner finds the picture's beginning.
        picture.replace(0, 4,
                        request.keyFrame ? std::string("\x00\x00\x01\xB0", 4)
                                         : std::string("\x00\x00\x01\xB6", 4));
        return picture;
    };
}

// One hour of one-minute files at 10 fps on three channels: index files only.
const std::vector<std::string>& hourOfIndexes() {
    // Built once: 3 channels × 60 minutes = 180 index files, each with 600 frames (60 s at 10
    // fps). Only the .vdx files are written.
    static std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        SYSTEMTIME start = samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0);
        for (int channel = 0; channel < 3; ++channel) {
            std::string dir = folder().path() + "/ch" + std::to_string(channel + 1) + "/normal";
            std::filesystem::create_directories(dir);
            for (int minute = 0; minute < 60; ++minute) {
                samplecard::VideoPairPlan pairPlan;
                pairPlan.channel = channel;
                pairPlan.entryNumber = minute + 1;
                pairPlan.start = samplecard::localTimeAt(samplecard::localMillisOf(start) +
                                                         int64_t(minute) * 60000);
                pairPlan.frameCount = 600;
                samplecard::VideoPair pair = samplecard::buildVideoPair(pairPlan);
                std::string title = samplecard::entryTitle(pairPlan.entryNumber, pairPlan.start);
                samplecard::writeCardFile(dir, title + ".vdx", pair.index);
                list.push_back(dir + "/" + title + ".vdx");
            }
        }
        return list;
    }();
    return paths;
}

// A data file of about 50 MB without its index.
const std::string& fiftyMegabyteDataFile() {
    // 450 × 30000 + 4050 × 9000 = 49.95 MB of pictures, plus record overhead.
    static std::string path = [] {
        samplecard::VideoPairPlan pairPlan;
        pairPlan.start = samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0);
        pairPlan.frameCount = 4500;  // 450 key frames of 30 kB, 4050 others of 9 kB
        pairPlan.pictures = randomPictures();
        std::string dir = folder().path() + "/ch1/event";
        return samplecard::writeVideoPair(dir, pairPlan);
    }();
    return path;
}

const std::string& audioDataFile() {
    static std::string path = [] {
        samplecard::AudioPairPlan pairPlan;
        pairPlan.start = samplecard::makeLocalTime(2012, 5, 1, 10, 0, 0);
        pairPlan.blockCount = 36000;  // an hour
        std::string data = samplecard::writeAudioPair(folder().path() + "/audio/normal", pairPlan);
        // Removing the index forces Load to rebuild the list by scanning. substr drops the
        // four-character extension.
        std::filesystem::remove(data.substr(0, data.size() - 4) + ".adx");
        return data;
    }();
    return path;
}

void LoadHourOfVideoIndexes(benchmark::State& state) {
    const std::vector<std::string>& paths = hourOfIndexes();
    int64_t bytes = 0;
    // The total byte count is taken once, so throughput is reported over all 180 index files.
    for (const std::string& path : paths)
        bytes += fileSize(path);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            CInfoVdxFile pair;
            pair.Load(path, 0);
            benchmark::DoNotOptimize(pair.frameCount());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = double(paths.size());
}
BENCHMARK(LoadHourOfVideoIndexes)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanVideoDataFileWithoutIndex(benchmark::State& state) {
    const std::string& data = fiftyMegabyteDataFile();
    // The index is deleted before timing, so every Load has to scan the data file.
    std::filesystem::remove(data.substr(0, data.size() - 4) + ".vdx");
    int frames = 0;
    for (auto _ : state) {
        CInfoVdxFile pair;
        pair.Load(data, 0);
        frames = pair.frameCount();
    }
    state.SetBytesProcessed(state.iterations() * fileSize(data));
    state.counters["frames"] = frames;
}
BENCHMARK(ScanVideoDataFileWithoutIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanVideoDataInMemory(benchmark::State& state) {
    // The file is read once, outside the loop, so this benchmark times scanning alone, without
    // file input.
    std::string bytes = *readFileBytes(fiftyMegabyteDataFile());
    ByteView view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(scanVideoData(view, 0, 0).frames.size());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(ScanVideoDataInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanAudioDataFileWithoutIndex(benchmark::State& state) {
    const std::string& data = audioDataFile();
    for (auto _ : state) {
        CInfoAdxFile pair;
        pair.Load(data);
        benchmark::DoNotOptimize(pair.frameCount());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(data));
}
BENCHMARK(ScanAudioDataFileWithoutIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Supplies main, which runs all the benchmarks registered above.
BENCHMARK_MAIN();
