// MP4 export of a minute of a three-camera 720×480 30 fps event (MPEG-4 recorded, stacked
// fields) side by side with the overlay burned in and the sound, against ffmpeg doing the same
// work on the same streams: fields woven (il), the texts drawn (drawtext), the pictures
// stacked (xstack), libx264 at the same preset and quality, AAC sound. Processor time of all
// threads is compared (the machine is shared): the goal is at most 1.0 × ffmpeg's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "ThreeChannelEvent.h"
#include "drawing/OverlayComposer.h"
#include "export/ExportCodecs.h"
#include "export/Mp4ExportWorker.h"
#include "export/RecordingSources.h"
#include "platform/ProcessUsage.h"
#include "platform/WorkerHost.h"

namespace {

using dl::bench::kBenchFps;
using dl::bench::threeChannelEvent;

using dl::bench::kMp4Crf;
using dl::bench::kMp4Preset;

void BM_Mp4ExportThreeCameras(benchmark::State& state) {
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    std::filesystem::path out = recorded.folder / "ours-mp4";
    std::filesystem::create_directories(out);
    dl::LanguageTable texts;
    double cpuSeconds = 0;
    for (auto _ : state) {
        double before = dl::processCpuSeconds();
        dl::bench::EventExportInputs inputs(recorded);
        dl::OverlayComposer composer(texts);
        dl::Mp4ExportWorker worker(
            dl::bench::eventMp4Request(recorded, (out / "event.mp4").string()), inputs.cameras,
            &inputs.audio, composer, 1);
        dl::NullWorkerHost host;
        if (worker.run(host) != dl::kExportDone) state.SkipWithError("export failed");
        cpuSeconds += dl::processCpuSeconds() - before;
    }
    state.counters["cpuMs"] = 1000 * cpuSeconds / double(state.iterations());
    state.counters["MB"] = double(dl::bench::folderBytes(out)) / 1e6;
}
BENCHMARK(BM_Mp4ExportThreeCameras)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One camera's chain: fields woven and blended (libpostproc's linear blend), then the texts
// the overlay draws in a pane (camera name, time stamp, the three accelerations, the event
// label, the frame counter), changing from frame to frame as ours do; the first camera also
// gets the speed and position lines.
std::string cameraChain(int input, const char* name) {
    const std::string font =
        "fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fontsize=13:"
        "fontcolor=0xC8C8C8:shadowcolor=black@0.66:shadowx=1:shadowy=1";
    auto text = [&font](const std::string& what, const std::string& where) {
        return ",drawtext=" + font + ":text='" + what + "':" + where;
    };
    std::string chain = "[" + std::to_string(input) + ":v]il=l=i:c=i,pp=lb";
    chain += text(name, "x=5:y=5");
    chain += text("%{pts\\:hms}", "x=(w/2-80):y=h-20");
    const std::string changing = "%{eif\\:mod(n*7\\,100)\\:d}";
    chain += text("X\\: 0." + changing, "x=w-70:y=h-62") +
             text("Y\\: 0." + changing, "x=w-70:y=h-48") +
             text("Z\\: 0." + changing, "x=w-70:y=h-34");
    if (input == 0)
        chain += text("Speed \\: " + changing + " km/h", "x=w-150:y=5") +
                 text("GPS 37 ° 35m " + changing + ".76 N", "x=w-170:y=26") +
                 text("126 ° 59m " + changing + ".37 E", "x=w-150:y=47");
    chain += text("G-Sensor [POST]", "x=5:y=h-20");
    chain += text("%{frame_num}", "x=w-40:y=h-20");
    return chain + "[c" + std::to_string(input) + "]";
}

void BM_FfmpegMp4ThreeCameras(benchmark::State& state) {
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    std::filesystem::path out = recorded.folder / "ffmpeg-mp4";
    std::filesystem::create_directories(out);
    std::string fps = std::to_string(kBenchFps);
    std::string command = "ffmpeg -y -nostdin -benchmark";
    for (const std::string& stream : recorded.elementaryStreams)
        command += " -r " + fps + " -f m4v -i '" + stream + "'";
    command += " -f alaw -ar 8000 -ac 1 -i '" + recorded.alawSound + "'";
    command += " -filter_complex \"" + cameraChain(0, "Front") + ";" + cameraChain(1, "Interior") +
               ";" + cameraChain(2, "Rear") +
               ";[c0][c1][c2]xstack=inputs=3:layout=0_0|w0_0|w0+w1_0[v]\"";
    command += " -map [v] -map 3:a -c:v libx264 -preset " + std::string(kMp4Preset) + " -crf " +
               std::to_string(kMp4Crf) + " -pix_fmt yuv420p -c:a aac -b:a 64k -ar 48000";
    command += " -t " + std::to_string(dl::bench::benchSeconds()) + " -movflags +faststart '" +
               (out / "event.mp4").string() + "' 2>&1";
    double cpuSeconds = 0;
    for (auto _ : state)
        cpuSeconds += dl::bench::ffmpegCpuSeconds(command);
    // ffmpeg's own user + system time, to compare with our processor time on a busy machine.
    state.counters["ffmpegCpuMs"] = 1000 * cpuSeconds / double(state.iterations());
    state.counters["MB"] = double(dl::bench::folderBytes(out)) / 1e6;
}
BENCHMARK(BM_FfmpegMp4ThreeCameras)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
