// Hiding four moving plates in the MP4 export of a minute of three 720×480 30 fps cameras
// (two plates on the front camera, one on each of the others), each followed by the tracker
// from one key at the start, beside ffmpeg blurring the same four boxes (crop, boxblur,
// overlay along the plates' known paths: it follows nothing) and stacking and encoding the
// same way. Goal: our export takes at most half the recorded time (wall clock, on the two
// cores of the reference machine). Prints both exports' wall and processor time and the
// goal's outcome; exits 1 when the goal is missed or an export fails.
//
// DRIVLOOK_BENCH_SECONDS shortens the recording for a quick look.
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "ThreeChannelEvent.h"
#include "drawing/OverlayComposer.h"
#include "export/Mp4ExportWorker.h"
#include "platform/ProcessUsage.h"
#include "platform/WorkerHost.h"

namespace {

using dl::bench::kBenchFps;
using dl::bench::threeChannelEvent;

using dl::bench::kMp4Crf;
using dl::bench::kMp4Preset;
// Our export's wall time must stay within this share of the recorded time: 30 s for the default 60
// s recording. main checks wall seconds here, not processor time.
constexpr double kGoalShare = 0.5;
// The second half of the goal, as coveredShare counts it: with 4 plates × 1800 frames (7200 at 60
// s), 0.98 lets at most 144 frames fall below the 0.7 overlap.
constexpr double kGoalCovered = 0.98;

// One export's outcome. ok stays false unless the export reports success, and main prints the
// times only for an export that succeeded.
struct Measured {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// steady_clock cannot jump when the system clock is changed, so a run's duration is never negative
// or skewed.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each plate gets a single key, its true box at the recording's start, so every later position
// comes from the export's tracker, which coveredShare then scores against the plate's real path.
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

// The share of the plates' frames whose hidden region overlaps the plate at least 0.7.
double coveredShare(const dl::RedactionPlan& plan, const dl::bench::ThreeChannelEvent& recorded) {
    // frames counts every plate's every frame, so the share is taken over plates × benchSeconds ×
    // fps, e.g. 4 × 60 × 30 = 7200.
    int covered = 0, frames = 0;
    const int64_t startMs = recorded.startMs();
    for (const dl::samplecard::MovingPlate& plate : recorded.plates)
        for (int frame = 0; frame < dl::bench::benchSeconds() * kBenchFps; ++frame) {
            // Integer milliseconds truncate: frame 1 is at 33 ms, frame 2 at 66 ms, frame 3 at 100
            // ms.
            int64_t timeMs = startMs + int64_t(frame) * 1000 / kBenchFps;
            dl::samplecard::PlateBox truth = plate.boxAt(timeMs);
            dl::RedactBox box{truth.x, truth.y, truth.width, truth.height};
            // Only the best overlap among the plan's regions on this channel at this time counts.
            // With no region at all, best stays 0 and the frame is uncovered.
            double best = 0;
            for (const dl::RedactRegion& region : plan.regionsAt(plate.channel, timeMs))
                best = std::max(best, dl::overlapOf(region.box, box));
            // The comparison is a bool, so it adds 1 for a covered frame and 0 for an uncovered
            // one.
            covered += best >= 0.7;
            ++frames;
        }
    // With no plates, or a recording of 0 s, nothing was counted and the share is 0 rather than a
    // division by zero.
    return frames ? double(covered) / frames : 0;
}

// Both clocks start before the inputs, composer and worker are built, so their setup counts toward
// the export's time. losses and covered are filled from the worker's redaction plan after run,
// even when run fails.
Measured exportOurs(const dl::bench::ThreeChannelEvent& recorded, size_t& losses, double& covered) {
    std::filesystem::path out = recorded.folder / "ours-redacted";
    std::filesystem::create_directories(out);
    dl::LanguageTable texts;
    Measured measured;
    double cpuBefore = dl::processCpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    dl::bench::EventExportInputs inputs(recorded);
    dl::OverlayComposer composer(texts);
    dl::Mp4ExportWorker worker(
        dl::bench::eventMp4Request(recorded, (out / "event.mp4").string(), plateTracks(recorded)),
        inputs.cameras, &inputs.audio, composer, 1);
    dl::NullWorkerHost host;
    measured.ok = worker.run(host) == dl::kExportDone;
    // Both times are read before coveredShare runs, so scoring the plan stays outside the
    // measurement.
    measured.wallSeconds = secondsSince(wallBefore);
    measured.cpuSeconds = dl::processCpuSeconds() - cpuBefore;
    losses = worker.redaction().losses().size();
    covered = coveredShare(worker.redaction(), recorded);
    return measured;
}

// The box of a plate along its path as an ffmpeg expression of the time t (seconds).
std::string pathExpression(int from, int to, double seconds) {
    // The position moves linearly from `from` to `to` over `seconds`, and min(…,1) holds it at
    // `to` afterwards. The comma is escaped because a bare comma would split the filter chain.
    // Example: 560 to 60 over 59.967 s gives about 310 at t = 30.
    return std::to_string(from) + "+(" + std::to_string(to - from) + ")*min(t/" +
           std::to_string(seconds) + "\\,1)";
}

// Builds a filter graph with the same stacking and encoding as our export. Each camera is first
// woven into w0..w2. Each plate then splits its channel's current stream, crops the moving box,
// blurs it and overlays it back at the same expression. That stream becomes the channel's new end,
// so two plates on one camera chain one after the other.
std::string ffmpegCommand(const dl::bench::ThreeChannelEvent& recorded,
                          const std::filesystem::path& out) {
    // All plates share the start and end set in ThreeChannelEvent's constructor, so the first
    // plate's duration serves every path.
    double seconds = double(recorded.plates[0].endMs - recorded.plates[0].startMs) / 1000;
    std::string fps = std::to_string(kBenchFps);
    std::string command = "ffmpeg -y -nostdin -benchmark";
    for (const std::string& stream : recorded.elementaryStreams)
        command += " -r " + fps + " -f m4v -i '" + stream + "'";
    // The sound is the fourth input (index 3, after the three cameras), which is why it is mapped
    // as 3:a.
    command += " -f alaw -ar 8000 -ac 1 -i '" + recorded.alawSound + "'";
    std::string graph;
    // The label of each channel's latest output; the stack at the end reads from these.
    std::array<std::string, 3> last{"w0", "w1", "w2"};
    for (int channel = 0; channel < 3; ++channel)
        graph += "[" + std::to_string(channel) + ":v]il=l=i:c=i[w" + std::to_string(channel) + "];";
    int box = 0;
    for (const dl::samplecard::MovingPlate& plate : recorded.plates) {
        std::string n = std::to_string(box++);
        std::string x = pathExpression(plate.fromX, plate.toX, seconds);
        std::string y = pathExpression(plate.fromY, plate.toY, seconds);
        // A reference, so the assignment below advances this channel's label. The front camera
        // goes w0 → done0 → done3, because the oncoming plate is fourth in the list.
        std::string& input = last[size_t(plate.channel)];
        // The blur radii follow the plate's height, e.g. a 24-pixel plate gets a luma radius of 11
        // and a chroma radius of 5. crop and overlay use the same time expressions, so the blurred
        // patch lands where it was cut.
        graph += "[" + input + "]split[base" + n + "][part" + n + "];[part" + n +
                 "]crop=" + std::to_string(plate.width) + ":" + std::to_string(plate.height) + ":" +
                 x + ":" + y + ",boxblur=lr=" + std::to_string(plate.height / 2 - 1) +
                 ":lp=2:cr=" + std::to_string(plate.height / 4 - 1) + ":cp=2[blur" + n + "];[base" +
                 n + "][blur" + n + "]overlay=" + x + ":" + y + "[done" + n + "];";
        input = "done" + n;
    }
    graph += "[" + last[0] + "][" + last[1] + "][" + last[2] +
             "]xstack=inputs=3:layout=0_0|w0_0|w0+w1_0[v]";
    command += " -filter_complex \"" + graph + "\"";
    command += " -map [v] -map 3:a -c:v libx264 -preset " + std::string(kMp4Preset) + " -crf " +
               std::to_string(kMp4Crf) + " -pix_fmt yuv420p -c:a aac -b:a 64k -ar 48000";
    // -t cuts the output at the recorded length, and 2>&1 sends ffmpeg's messages into the
    // captured output.
    command += " -t " + std::to_string(dl::bench::benchSeconds()) + " -movflags +faststart '" +
               (out / "event.mp4").string() + "' 2>&1";
    return command;
}

// Wall time brackets the whole ffmpeg run. A negative processor time from ffmpegCpuSeconds, or a
// missing output file, marks the export as failed.
Measured exportWithFfmpeg(const dl::bench::ThreeChannelEvent& recorded) {
    std::filesystem::path out = recorded.folder / "ffmpeg-boxblur";
    std::filesystem::create_directories(out);
    Measured measured;
    auto wallBefore = std::chrono::steady_clock::now();
    measured.cpuSeconds = dl::bench::ffmpegCpuSeconds(ffmpegCommand(recorded, out));
    measured.wallSeconds = secondsSince(wallBefore);
    measured.ok = measured.cpuSeconds >= 0 && std::filesystem::exists(out / "event.mp4");
    return measured;
}

// The middle figure is wall over recorded time: 24 s of wall time for a 60 s recording prints
// 0.40.
void print(const char* who, const Measured& measured, double recordedSeconds) {
    std::printf("  %-44s %6.1f s wall (%.2f of the recorded time), %6.1f s processor\n", who,
                measured.wallSeconds, measured.wallSeconds / recordedSeconds, measured.cpuSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display, the offscreen platform lets the QGuiApplication below start on a headless
    // machine.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);  // the overlay is drawn with Qt
    // The first call writes and loads the whole recording, before any of the timed exports starts.
    const dl::bench::ThreeChannelEvent& recorded = threeChannelEvent();
    const double recordedSeconds = dl::bench::benchSeconds();
    std::printf(
        "Hiding 4 followed plates in the MP4 of %.0f s of three 720x480 cameras at %d fps "
        "(%u processors):\n",
        recordedSeconds, kBenchFps, std::thread::hardware_concurrency());
    size_t losses = 0;
    double covered = 0;
    // Ours runs first. If it fails, main exits with 1 and ffmpeg never runs.
    Measured ours = exportOurs(recorded, losses, covered);
    if (!ours.ok) {
        std::printf("  drivlook: the export failed\n");
        return 1;
    }
    print("drivlook (tracker following each plate):", ours, recordedSeconds);
    std::printf("  %-44s %zu; plates' frames covered (overlap >= 0.7): %.1f %%\n",
                "regions the tracker lost:", losses, 100 * covered);
    // A failed ffmpeg export does not affect met, but it still makes the exit status 1.
    Measured ffmpeg = exportWithFfmpeg(recorded);
    if (ffmpeg.ok)
        print("ffmpeg boxblur (along the known paths):", ffmpeg, recordedSeconds);
    else
        std::printf("  ffmpeg: the export failed (nothing measured)\n");
    // Only our own wall time and coverage decide the goal; ffmpeg's figures are printed for
    // comparison only.
    bool met = ours.wallSeconds <= kGoalShare * recordedSeconds && covered >= kGoalCovered;
    std::printf(
        "goal (our export within %.1f of the recorded time, at least %.0f %% of the "
        "plates' frames covered): %s\n",
        kGoalShare, 100 * kGoalCovered, met ? "met" : "missed");
    return met && ffmpeg.ok ? 0 : 1;
}
