// Hiding four moving plates in the MP4 export of a minute of three 720×480 30 fps cameras
// (two plates on the front camera, one on each of the others), each followed from one key
// at the start, against ffmpeg blurring the same four boxes (crop, boxblur, overlay along
// the plates' known paths; it cannot follow anything) and stacking and encoding the same
// way. Goal: the export takes at most half the recorded time (wall clock, two cores).
// Counters: realShare (the export's wall time over the recorded time), cpuMs, losses.
#include <benchmark/benchmark.h>

#include <chrono>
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

// The same values as kMp4Preset and kMp4Crf in the header. Both benchmarks here use these, so both
// encoders get identical settings.
constexpr const char* kPreset = "veryfast";
constexpr int kCrf = 23;

// One key per plate at the recording's start. From there the export's tracker has to follow each
// plate on its own.
dl::RedactTracks plateTracks(const dl::bench::ThreeChannelEvent& recorded) {
    dl::RedactTracks tracks;
    int64_t startMs = recorded.startMs();
    for (const dl::samplecard::MovingPlate& plate : recorded.plates) {
        dl::samplecard::PlateBox box = plate.boxAt(startMs);
        tracks.tracks.push_back({plate.channel,
                                 true,
                                 dl::RedactShape::Box,
                                 {{startMs, {box.x, box.y, box.width, box.height}}},
                                 {}});
    }
    return tracks;
}

// Each iteration builds fresh inputs, composer and worker inside the timed span. The request
// matches eventMp4Request with the plate tracks added: endMs is the last millisecond of the span,
// e.g. start + 59999 for 60 s.
void BM_Mp4ExportHidingFourPlates(benchmark::State& state) {
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    std::filesystem::path out = recorded.folder / "ours-redacted";
    std::filesystem::create_directories(out);
    int64_t startMs = recorded.startMs();
    int64_t recordedMs = dl::bench::benchSeconds() * 1000;
    dl::LanguageTable texts;
    double cpuSeconds = 0, wallSeconds = 0;
    size_t losses = 0;
    for (auto _ : state) {
        double before = dl::processCpuSeconds();
        auto wallBefore = std::chrono::steady_clock::now();
        dl::bench::EventExportInputs inputs(recorded);
        dl::OverlayComposer composer(texts);
        dl::Mp4ExportWorker worker({.path = (out / "event.mp4").string(),
                                    .cameraBits = 7,
                                    .startMs = startMs,
                                    .endMs = startMs + recordedMs - 1,
                                    .layout = dl::Mp4Layout::Row,
                                    .rate = kBenchFps,
                                    .preset = kPreset,
                                    .crf = kCrf,
                                    .metadata = {},
                                    .redactTracks = plateTracks(recorded)},
                                   inputs.cameras, &inputs.audio, composer, 1);
        dl::NullWorkerHost host;
        // Returning here ends the benchmark before the counters below are set, so a failed export
        // reports no numbers.
        if (worker.run(host) != dl::kExportDone) {
            state.SkipWithError("export failed");
            return;
        }
        // Summed over runs and divided by the run count below, so the counter is the mean number
        // of lost regions per export.
        losses += worker.redaction().losses().size();
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        cpuSeconds += dl::processCpuSeconds() - before;
    }
    double runs = double(state.iterations());
    state.counters["cpuMs"] = 1000 * cpuSeconds / runs;
    // Mean wall time per run over the recorded seconds: a 24 s export of 60 s gives 0.4.
    state.counters["realShare"] = wallSeconds / runs / (double(recordedMs) / 1000);
    state.counters["losses"] = double(losses) / runs;
}
// A single iteration, because each one encodes the whole recording.
BENCHMARK(BM_Mp4ExportHidingFourPlates)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The box of a plate along its path as an ffmpeg expression of the time t (seconds).
std::string pathExpression(int from, int to, double seconds) {
    return std::to_string(from) + "+(" + std::to_string(to - from) + ")*min(t/" +
           std::to_string(seconds) + "\\,1)";
}

// Builds the same filter graph as our redacting export and times only ffmpeg's run. The command is
// put together once, before the loop.
void BM_FfmpegBoxblurFourPlates(benchmark::State& state) {
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    std::filesystem::path out = recorded.folder / "ffmpeg-boxblur";
    std::filesystem::create_directories(out);
    // Every plate spans the same time, so the first plate's duration serves all the path
    // expressions.
    double seconds = double(recorded.plates[0].endMs - recorded.plates[0].startMs) / 1000;
    std::string fps = std::to_string(kBenchFps);
    std::string command = "ffmpeg -y -nostdin -benchmark";
    for (const std::string& stream : recorded.elementaryStreams)
        command += " -r " + fps + " -f m4v -i '" + stream + "'";
    command += " -f alaw -ar 8000 -ac 1 -i '" + recorded.alawSound + "'";
    std::string graph;
    // Each channel's latest label. Plates on the same channel chain through it.
    std::array<std::string, 3> last{"w0", "w1", "w2"};
    for (int channel = 0; channel < 3; ++channel)
        graph += "[" + std::to_string(channel) + ":v]il=l=i:c=i[w" + std::to_string(channel) + "];";
    int box = 0;
    for (const dl::samplecard::MovingPlate& plate : recorded.plates) {
        std::string n = std::to_string(box++);
        std::string x = pathExpression(plate.fromX, plate.toX, seconds);
        std::string y = pathExpression(plate.fromY, plate.toY, seconds);
        // A reference, so the assignment below moves this channel's label on to the plate's
        // output.
        std::string& input = last[size_t(plate.channel)];
        graph += "[" + input + "]split[base" + n + "][part" + n + "];[part" + n +
                 "]crop=" + std::to_string(plate.width) + ":" + std::to_string(plate.height) + ":" +
                 x + ":" + y + ",boxblur=lr=" + std::to_string(plate.height / 2 - 1) +
                 ":lp=2:cr=" + std::to_string(plate.height / 4 - 1) + ":cp=2[blur" + n + "];[base" +
                 n + "][blur" + n + "]overlay=" + x + ":" + y + "[done" + n + "];";
        // The next plate on the same camera, or the final stack, reads from this output.
        input = "done" + n;
    }
    graph += "[" + last[0] + "][" + last[1] + "][" + last[2] +
             "]xstack=inputs=3:layout=0_0|w0_0|w0+w1_0[v]";
    command += " -filter_complex \"" + graph + "\"";
    command += " -map [v] -map 3:a -c:v libx264 -preset " + std::string(kPreset) + " -crf " +
               std::to_string(kCrf) + " -pix_fmt yuv420p -c:a aac -b:a 64k -ar 48000";
    command += " -t " + std::to_string(dl::bench::benchSeconds()) + " -movflags +faststart '" +
               (out / "event.mp4").string() + "' 2>&1";
    double cpuSeconds = 0;
    for (auto _ : state) {
        cpuSeconds += dl::bench::ffmpegCpuSeconds(command);
        // A negative result from ffmpegCpuSeconds counts as a failure and ends the benchmark
        // before any counter is set.
        if (cpuSeconds < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    state.counters["ffmpegCpuMs"] = 1000 * cpuSeconds / double(state.iterations());
}
// One iteration, as for our export, so both sides encode the recording exactly once.
BENCHMARK(BM_FfmpegBoxblurFourPlates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
