// AVI export of a 60 s three-channel 720×480 event at 30 fps (MPEG-4 recorded, written as
// Motion JPEG at quality 70 with A-law audio) against ffmpeg transcoding the same
// elementary streams to Motion-JPEG AVI files, one camera after another.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "Mpeg4Card.h"
#include "codec/FrameRecord.h"
#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "export/RecordingSources.h"
#include "formats/RecorderTime.h"
#include "platform/WorkerHost.h"
#include "samplecard/SampleDrive.h"

namespace {

// DRIVLOOK_BENCH_SECONDS shortens the event for a quick look.
const int kSeconds =
    std::getenv("DRIVLOOK_BENCH_SECONDS") ? std::atoi(std::getenv("DRIVLOOK_BENCH_SECONDS")) : 60;
constexpr int kFps = 30;

struct ThreeChannelEvent {
    std::filesystem::path folder;
    std::array<dl::CInfoVdxFile, 3> video;
    dl::CInfoAdxFile audio;
    std::array<std::string, 3> elementaryStreams;

    ThreeChannelEvent() {
        folder = std::filesystem::temp_directory_path() / "drivlook-avi-bench";
        std::filesystem::create_directories(folder);
        dl::SYSTEMTIME start = dl::samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30);
        for (int channel = 0; channel < 3; ++channel) {
            std::string channelFolder = (folder / ("ch" + std::to_string(channel + 1))).string();
            dl::test::Mpeg4Recording files = dl::test::writeMpeg4Recording(
                channelFolder, start, kFps, kSeconds * kFps, 4, channel == 0 ? kSeconds : 0);
            video[size_t(channel)].Load(files.videoPath, 0);
            if (!files.audioPath.empty()) audio.Load(files.audioPath);
            elementaryStreams[size_t(channel)] =
                writeElementaryStream(files.videoPath, video[size_t(channel)], channel);
        }
    }
    ~ThreeChannelEvent() { std::filesystem::remove_all(folder); }

    // The MPEG-4 payloads of the frame records back to back, as ffmpeg reads them.
    std::string writeElementaryStream(const std::string& dataPath, const dl::CInfoVdxFile& file,
                                      int channel) {
        std::ifstream in(dataPath, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), {});
        std::string stream;
        for (const dl::FRAMEINFOVIDEO& frame : file.frames()) {
            const auto* record = reinterpret_cast<const uint8_t*>(data.data()) + frame.offset;
            dl::Segment comment = dl::findRecordComment(record, frame.size);
            size_t payload = comment.offset + comment.length;
            stream.append(reinterpret_cast<const char*>(record) + payload, frame.size - payload);
        }
        std::string path = (folder / ("ch" + std::to_string(channel + 1) + ".m4v")).string();
        std::ofstream(path, std::ios::binary) << stream;
        return path;
    }
};

const ThreeChannelEvent& event() {
    static ThreeChannelEvent recorded;
    return recorded;
}

void BM_AviExportThreeChannels(benchmark::State& state) {
    const ThreeChannelEvent& recorded = event();
    std::filesystem::path out = recorded.folder / "ours";
    std::filesystem::create_directories(out);
    int64_t startMs = dl::TimeToMillis(recorded.video[0].GetFirstTime());
    for (auto _ : state) {
        std::array<std::unique_ptr<dl::VdxCameraFrames>, 3> frames;
        std::array<dl::CCodecMpeg4, 3> mpeg4;
        std::array<std::unique_ptr<dl::Mpeg4FrameDecoder>, 3> decoders;
        dl::CCodecJpg jpeg;
        dl::JpegFrameEncoder encoder(jpeg);
        std::array<dl::AviExportCamera, 3> cameras;
        for (size_t channel = 0; channel < 3; ++channel) {
            frames[channel] = std::make_unique<dl::VdxCameraFrames>(
                std::vector<const dl::CInfoVdxFile*>{&recorded.video[channel]});
            decoders[channel] = std::make_unique<dl::Mpeg4FrameDecoder>(mpeg4[channel]);
            cameras[channel] = {frames[channel].get(), decoders[channel].get(), &encoder};
        }
        dl::AdxAudioSeconds audio({&recorded.audio});
        dl::AviExportWorker worker({.folder = out.string(),
                                    .baseName = "event",
                                    .cameraBits = 7,
                                    .startMs = startMs,
                                    .endMs = startMs + kSeconds * 1000 - 1,
                                    .rate = kFps,
                                    .quality = 70},
                                   cameras, &audio);
        dl::NullWorkerHost host;
        if (worker.run(host) != dl::kExportDone) state.SkipWithError("export failed");
    }
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        bytes += entry.file_size();
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["frames"] = 3.0 * kSeconds * kFps;
}
BENCHMARK(BM_AviExportThreeChannels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Runs an ffmpeg command with -benchmark and returns its "utime" + "stime" in seconds.
double ffmpegCpuSeconds(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    std::smatch match;
    std::regex times("utime=([0-9.]+)s stime=([0-9.]+)s");
    if (!std::regex_search(output, match, times)) return 0;
    return std::stod(match[1]) + std::stod(match[2]);
}

void BM_FfmpegMjpegThreeChannels(benchmark::State& state) {
    const ThreeChannelEvent& recorded = event();
    std::filesystem::path out = recorded.folder / "ffmpeg";
    std::filesystem::create_directories(out);
    double cpuSeconds = 0;
    for (auto _ : state) {
        for (size_t channel = 0; channel < 3; ++channel) {
            std::string command =
                "ffmpeg -y -nostdin -benchmark -r " + std::to_string(kFps) + " -f m4v -i '" +
                recorded.elementaryStreams[channel] + "' -c:v mjpeg -q:v 5 '" +
                (out / ("ch" + std::to_string(channel + 1) + ".avi")).string() + "' 2>&1";
            cpuSeconds += ffmpegCpuSeconds(command);
        }
    }
    // ffmpeg's own user + system time, to compare with our CPU time on a busy machine.
    state.counters["ffmpegCpuMs"] = 1000 * cpuSeconds / double(state.iterations());
    uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        bytes += entry.file_size();
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_FfmpegMjpegThreeChannels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
