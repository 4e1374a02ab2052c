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

#include "ThreeChannelEvent.h"
#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "export/RecordingSources.h"
#include "formats/RecorderTime.h"
#include "platform/WorkerHost.h"
#include "samplecard/SampleDrive.h"

namespace {

using dl::bench::kBenchFps;
using dl::bench::threeChannelEvent;

// Each iteration builds fresh frame sources and decoders, one per channel. Each decoder gets its
// own MPEG-4 codec, while a single JPEG encoder is shared by all three cameras. The codecs and the
// encoder are declared before the objects built on them, so they are destroyed after those
// objects.
void BM_AviExportThreeChannels(benchmark::State& state) {
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    std::filesystem::path out = recorded.folder / "ours";
    std::filesystem::create_directories(out);
    int64_t startMs = recorded.startMs();
    const int seconds = dl::bench::benchSeconds();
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
            // The cameras hold raw pointers into these arrays, so the arrays must outlive the
            // worker.
            cameras[channel] = {frames[channel].get(), decoders[channel].get(), &encoder};
        }
        dl::AdxAudioSeconds audio({&recorded.audio});
        // The end time is inclusive: with 60 s, endMs is startMs + 59,999.
        dl::AviExportWorker worker({.folder = out.string(),
                                    .baseName = "event",
                                    .cameraBits = 7,
                                    .startMs = startMs,
                                    .endMs = startMs + seconds * 1000 - 1,
                                    .rate = kBenchFps,
                                    .quality = 70},
                                   cameras, &audio);
        dl::NullWorkerHost host;
        // A failed export marks the whole benchmark as skipped rather than reporting a time.
        if (worker.run(host) != dl::kExportDone) state.SkipWithError("export failed");
    }
    // The size is measured after the loop over the whole output folder, which is never emptied
    // between iterations.
    state.counters["MB"] = double(dl::bench::folderBytes(out)) / 1e6;
    // Counts frames across all cameras: for example, 3 × 60 s × 30 fps gives 5,400.
    state.counters["frames"] = 3.0 * seconds * kBenchFps;
}
BENCHMARK(BM_AviExportThreeChannels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_FfmpegMjpegThreeChannels(benchmark::State& state) {
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    std::filesystem::path out = recorded.folder / "ffmpeg";
    std::filesystem::create_directories(out);
    double cpuSeconds = 0;
    for (auto _ : state) {
        // The three channels are transcoded one after another, each by its own ffmpeg process.
        for (size_t channel = 0; channel < 3; ++channel) {
            std::string command =
                "ffmpeg -y -nostdin -benchmark -r " + std::to_string(kBenchFps) + " -f m4v -i '" +
                recorded.elementaryStreams[channel] + "' -c:v mjpeg -q:v 5 '" +
                (out / ("ch" + std::to_string(channel + 1) + ".avi")).string() + "' 2>&1";
            cpuSeconds += dl::bench::ffmpegCpuSeconds(command);
        }
    }
    // ffmpeg's own user + system time, to compare with our CPU time on a busy machine.
    state.counters["ffmpegCpuMs"] = 1000 * cpuSeconds / double(state.iterations());
    state.counters["MB"] = double(dl::bench::folderBytes(out)) / 1e6;
}
BENCHMARK(BM_FfmpegMjpegThreeChannels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
