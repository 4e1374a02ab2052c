// AVI export from recorder files: MPEG-4 frames through the index/data readers and the
// MPEG-4 decoder, audio from the audio pair, as ffprobe reads the result.
#include "export/RecordingSources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ExternalTools.h"
#include "MemoryCamera.h"
#include "Mpeg4Card.h"
#include "RecordingHost.h"
#include "common/TestSupport.h"
#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "formats/RecorderTime.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::TempDir;

struct LoadedRecording {
    CInfoVdxFile video;
    CInfoAdxFile audio;
    bool hasAudio = false;

    explicit LoadedRecording(const test::Mpeg4Recording& files) {
        EXPECT_TRUE(video.Load(files.videoPath, 0));
        hasAudio = !files.audioPath.empty() && audio.Load(files.audioPath);
    }
};

// Takes the largest absolute sample in [from, to), stopping early at the end of the vector, so an
// empty or out-of-range span gives 0. The sample is widened to int before abs, so -32768 counts as
// 32768.
int loudest(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

// The export's Motion-JPEG encoder, counting the pictures it encodes.
class CountingJpegEncoder : public JpegFrameEncoder {
  public:
    // Passes every picture through to the real encoder after counting it, so encodedCount also
    // counts calls whose encode failed.
    CountingJpegEncoder() : JpegFrameEncoder(codec_) {}
    bool encode(const uint8_t* bgr, int width, int height, int quality,
                const std::string& sourceRecord) override {
        ++encodedCount;
        return JpegFrameEncoder::encode(bgr, width, height, quality, sourceRecord);
    }
    int encodedCount = 0;

  private:
    CCodecJpg codec_;
};

class AviFromRecording : public testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("UTC-9"); }

    // Exports camera 1 only (cameraBits 1, the other two camera slots empty), starting at the
    // recording's first frame. endMs is inclusive: for 3 seconds it is start + 2999. Audio is
    // passed as a null source when the recording has none. path is taken from the worker before
    // run so the test can probe the file afterwards.
    int exportFront(LoadedRecording& loaded, int seconds, int rate) {
        VdxCameraFrames frames({&loaded.video});
        AdxAudioSeconds audio({loaded.hasAudio ? &loaded.audio : nullptr});
        CCodecMpeg4 codec;
        Mpeg4FrameDecoder decoder(codec);
        int64_t start = TimeToMillis(loaded.video.GetFirstTime());
        AviExportRequest request{.folder = out.path(),
                                 .baseName = "clip",
                                 .cameraBits = 1,
                                 .startMs = start,
                                 .endMs = start + seconds * 1000 - 1,
                                 .rate = rate};
        AviExportWorker worker(request, {AviExportCamera{&frames, &decoder, &encoder}, {}, {}},
                               &audio);
        path = worker.pathFor(0);
        return worker.run(host);
    }

    TempDir card, out;
    CountingJpegEncoder encoder;
    test::RecordingHost host;
    std::string path;
};

// The export is asked for 30 frames per second, yet the file keeps the recording's 15/1 rate and
// encodes each of its 45 frames once. Audio is checked as 8000 samples per second over 3 seconds.
// The first 16000 samples (2 s) must be loud, and the last 8000 must stay at or below 8.
TEST_F(AviFromRecording, FieldRecordingIsDoubledAndAudioEndsInSilence) {
    SYSTEMTIME start = samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
    LoadedRecording loaded(test::writeMpeg4Recording(card.path(), start, 15, 45, 3, 2));
    ASSERT_EQ(exportFront(loaded, 3, 30), kExportDone);

    nlohmann::json probe = test::probeStreams(path);
    nlohmann::json video = test::streamOfType(probe, "video");
    ASSERT_TRUE(video.is_object()) << probe.dump();
    EXPECT_EQ(video["width"], 720);
    EXPECT_EQ(video["height"], 480);
    EXPECT_EQ(video["r_frame_rate"], "15/1");
    EXPECT_EQ(video["nb_read_frames"], "45");
    EXPECT_EQ(encoder.encodedCount, 45);
    std::vector<int16_t> samples = test::decodeAudioSamples(path);
    ASSERT_EQ(samples.size(), 3u * 8000);
    EXPECT_GT(loudest(samples, 0, 16000), 1000);
    EXPECT_LE(loudest(samples, 16000, 24000), 8);
}

// Rewinding to 2.5 s into a recording does not start at 2.5 s. next() returns the frame at 2.0 s,
// of the type 2 this test expects for that frame.
TEST_F(AviFromRecording, StretchFromTheMiddleStartsAtItsKeyFrame) {
    SYSTEMTIME start = samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
    LoadedRecording loaded(test::writeMpeg4Recording(card.path(), start, 10, 50, 4, 0));
    VdxCameraFrames frames({&loaded.video});
    int64_t first = TimeToMillis(start);
    frames.rewind(first + 2500);
    CameraFrame frame;
    ASSERT_TRUE(frames.next(frame));
    EXPECT_EQ(frame.timeMs, first + 2000);
    EXPECT_EQ(frame.frameType, 2);
}

// The data file is cut in half after the index was loaded, so the index still lists all 30 frames.
// The export must still finish and must encode some frames, more than 5 but fewer than 30. Frames
// whose data lies past the cut are dropped, and the pictures that remain keep the full 480-row
// height.
TEST_F(AviFromRecording, TruncatedDataFileLosesOnlyItsMissingFrames) {
    SYSTEMTIME start = samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
    test::Mpeg4Recording files = test::writeMpeg4Recording(card.path(), start, 10, 30, 4, 0);
    LoadedRecording loaded(files);
    std::filesystem::resize_file(files.videoPath, std::filesystem::file_size(files.videoPath) / 2);
    ASSERT_EQ(exportFront(loaded, 3, 10), kExportDone);
    EXPECT_GT(encoder.encodedCount, 5);
    EXPECT_LT(encoder.encodedCount, 30);
    nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
    EXPECT_EQ(video["height"], 480);
}

}  // namespace
}  // namespace dl
