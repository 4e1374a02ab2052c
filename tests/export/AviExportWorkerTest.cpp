// The AVI export worker's files as ffprobe reads them: rate, size, frame steps, audio by
// the second with silence where the drive has none, cancel and failure.
#include "export/AviExportWorker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "ExternalTools.h"
#include "MemoryCamera.h"
#include "RecordingHost.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::RecordingHost;
using test::TempDir;

// A loud square wave in the seconds (from the drive's first second) that have audio.
class MemoryAudio : public AudioSecondSource {
  public:
    // Audio seconds are numbered from firstMs, e.g. timeMs = firstMs + 1500 is second 1.
    MemoryAudio(int64_t firstMs, std::set<int> seconds) : firstMs_(firstMs), seconds_(seconds) {}
    bool secondAt(int64_t timeMs, std::string& audio) override {
        // Returning false for a second outside the set is how the test leaves that second without
        // audio.
        if (!seconds_.count(int((timeMs - firstMs_) / 1000))) return false;
        // One second is 8000 bytes, matching the 8000-samples-per-second pcm_alaw stream the
        // exports are checked against.
        audio.assign(8000, '\0');
        // Runs of 10 bytes of two alternating values make the square wave.
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = char(i % 20 < 10 ? 0xAA : 0x2A);
        return true;
    }

  private:
    int64_t firstMs_;
    std::set<int> seconds_;
};

SYSTEMTIME recordingStart() {
    return samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
}

struct Export {
    TempDir dir;
    test::TurboJpegDecoder decoder;
    test::TurboJpegEncoder encoder;
    RecordingHost host;

    AviExportRequest request(const test::MemoryCamera& camera, int seconds, int rate) {
        // endMs is start + seconds × 1000 − 1, so a three-second request covers start through
        // start + 2999. cameraBits 1 picks the first camera, whose file pathFor(0) names "_cam1".
        return {.folder = dir.path(),
                .baseName = "20100503_120307",
                .cameraBits = 1,
                .startMs = camera.startMs(),
                .endMs = camera.startMs() + seconds * 1000 - 1,
                .rate = rate};
    }
    // The worker keeps pointers to the camera and codecs, so they must outlive it.
    AviExportCamera inputs(test::MemoryCamera& camera) { return {&camera, &decoder, &encoder}; }
};

// Peak absolute sample over [from, to), clipped to the sample count.
double loudest(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

TEST(AviExportWorker, FieldPicturesAtTheCameraRateWithAudioAndSilence) {
    test::setTimeZone("UTC-9");
    // resolutionCode 3 gives the 720×480 pictures checked below. The memory camera runs at 15 fps,
    // so the 30 chosen is written as 15: 45 frames for three seconds.
    test::MemoryCamera camera({.start = recordingStart(), .resolutionCode = 3});
    // Audio only in second 0. The first 8000 samples must be loud and seconds 1 and 2 silent (peak
    // at most 8).
    MemoryAudio audio(camera.startMs(), {0});
    Export run;
    AviExportWorker worker(run.request(camera, 3, 30), {run.inputs(camera), {}, {}}, &audio);
    ASSERT_EQ(worker.run(run.host), kExportDone);
    // One status per camera while converting, then an empty one when done. The progress range tops
    // out at the three seconds.
    EXPECT_EQ(run.host.statuses, (std::vector<std::string>{"Front / converting", ""}));
    EXPECT_EQ(run.host.lastRangeHigh, 3);

    std::string path = run.dir.file("20100503_120307_cam1.avi");
    EXPECT_EQ(worker.pathFor(0), path);
    nlohmann::json probe = test::probeStreams(path);
    nlohmann::json video = test::streamOfType(probe, "video");
    ASSERT_TRUE(video.is_object()) << probe.dump();
    EXPECT_EQ(video["r_frame_rate"], "15/1");
    EXPECT_EQ(video["width"], 720);
    EXPECT_EQ(video["height"], 480);
    EXPECT_EQ(video["nb_read_frames"], "45");
    EXPECT_EQ(test::streamOfType(probe, "audio")["codec_name"], "pcm_alaw");
    std::vector<int16_t> samples = test::decodeAudioSamples(path);
    ASSERT_EQ(samples.size(), 3u * 8000);
    EXPECT_GT(loudest(samples, 0, 8000), 1000);
    EXPECT_LE(loudest(samples, 8000, 24000), 8);
}

TEST(AviExportWorker, RateFiveTakesEveryThirdFrame) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart()});
    Export run;
    // Rate 5 from the 15 fps camera keeps every third frame. Three seconds give 15 frames, and the
    // encoder sees only those 15.
    AviExportWorker worker(run.request(camera, 3, 5), {run.inputs(camera), {}, {}}, nullptr);
    ASSERT_EQ(worker.run(run.host), kExportDone);
    nlohmann::json video = test::streamOfType(test::probeStreams(worker.pathFor(0)), "video");
    EXPECT_EQ(video["r_frame_rate"], "5/1");
    EXPECT_EQ(video["nb_read_frames"], "15");
    EXPECT_EQ(run.encoder.encodedCount, 15);
}

TEST(AviExportWorker, GapInTheRecordingLeavesEmptySlots) {
    test::setTimeZone("UTC-9");
    std::vector<int> gap;
    // Frames 15 to 29, the whole of second 1, are missing from the recording.
    for (int frame = 15; frame < 30; ++frame)
        gap.push_back(frame);
    test::MemoryCamera camera({.start = recordingStart(), .dropped = gap});
    Export run;
    AviExportWorker worker(run.request(camera, 3, 15), {run.inputs(camera), {}, {}}, nullptr);
    ASSERT_EQ(worker.run(run.host), kExportDone);
    // Only the 30 recorded frames are encoded. The file still has 45 slots and lasts 3.0 s, so the
    // gap keeps its place in time.
    EXPECT_EQ(run.encoder.encodedCount, 30);
    nlohmann::json video = test::streamOfType(test::probeStreams(worker.pathFor(0)), "video");
    EXPECT_EQ(video["nb_frames"], "45");
    EXPECT_DOUBLE_EQ(std::stod(video["duration"].get<std::string>()), 3.0);
}

TEST(AviExportWorker, CancelDuringTheSecondCameraKeepsTheFirstFile) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera front({.start = recordingStart()});
    test::MemoryCamera rear({.start = recordingStart()});
    Export run;
    AviExportRequest request = run.request(front, 3, 15);
    // Bits 1 and 4 pick the first and third cameras. The middle input is empty because its bit is
    // not set.
    request.cameraBits = 1 | 4;
    // The host cancels on the third camera's status, after the first file is complete.
    run.host.cancelOnStatus = "Rear / converting";
    AviExportWorker worker(request, {run.inputs(front), {}, run.inputs(rear)}, nullptr);
    EXPECT_EQ(worker.run(run.host), kExportCancelled);
    EXPECT_TRUE(isRegularFile(worker.pathFor(0)));
    EXPECT_FALSE(isRegularFile(worker.pathFor(2)));
    // Exactly one entry remains: the first camera's file, with no partial file for the third.
    EXPECT_EQ(findEntries(run.dir.path(), "*").size(), 1u);
}

TEST(AviExportWorker, FullDiskIsAnErrorAndLeavesNoFile) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart()});
    Export run;
    AviExportWorker worker(run.request(camera, 3, 15), {run.inputs(camera), {}, {}}, nullptr);
    // A 100 KiB limit is too small for three seconds of 720×480 frames, so the writer fails
    // partway and must leave nothing behind.
    worker.setWriterLimits({.capacityBytes = 100 * 1024});
    EXPECT_EQ(worker.run(run.host), kExportFailed);
    EXPECT_EQ(findEntries(run.dir.path(), "*").size(), 0u);
}

TEST(AviExportWorker, MissingFolderIsAnError) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart()});
    Export run;
    AviExportRequest request = run.request(camera, 3, 15);
    request.folder = run.dir.file("missing");
    AviExportWorker worker(request, {run.inputs(camera), {}, {}}, nullptr);
    EXPECT_EQ(worker.run(run.host), kExportFailed);
}

struct RateCase {
    int chosen;
    // The camera's recorded rate in frames per second, which may be fractional.
    float camera;
    int written;
};
class AviExportRate : public testing::TestWithParam<RateCase> {};

TEST_P(AviExportRate, NotAboveTheCameraRate) {
    EXPECT_EQ(AviExportWorker::rateFor(GetParam().chosen, GetParam().camera), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Rates, AviExportRate,
                         testing::Values(RateCase{30, 15.0f, 15}, RateCase{30, 15.04f, 15},
                                         RateCase{10, 29.97f, 10}, RateCase{30, 29.97f, 30},
                                         RateCase{5, 0.2f, 1}));

}  // namespace
}  // namespace dl
