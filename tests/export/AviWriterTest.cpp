// The AVI writer's files as ffprobe and ffmpeg read them.
#include "export/AviWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ExternalTools.h"
#include "TestFrames.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

using test::TempDir;

struct Recording {
    int frames = 0;
    int audioSeconds = 0;
    bool keepSilent = false;  // audio seconds without data
};

// Writes frames of a 96×64 picture at rate fps and audioSeconds of audio through writer.
bool writeRecording(AviWriter& writer, const std::string& path, float fps,
                    const Recording& recording) {
    // The audio stream is opened only when there are audio seconds to write.
    if (!writer.Open(path, AviWriter::kCodecJpeg, recording.audioSeconds > 0, false, 96, 64, fps))
        return false;
    // One second of audio, kAudioSampleBytes long, in runs of 8 bytes of two alternating values.
    std::string tone(AviWriter::kAudioSampleBytes, '\0');
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = char(i % 16 < 8 ? 0xAA : 0x2A);
    int audioWritten = 0;
    for (int frame = 0; frame < recording.frames; ++frame) {
        std::string jpeg = test::makeJpegFrame(96, 64, frame);
        // The last argument is the picture height, which must match the frame's; see
        // RefusesAFrameOfAnotherHeight.
        writer.WriteVideo(jpeg.data(), jpeg.size(), true, 64);
        // One audio second goes out at the first frame of each video second. At 15 fps that is
        // frames 0, 15 and 30, so 45 frames carry 3 audio seconds. A null, zero-length write asks
        // for a second of silence.
        if (frame % int(fps) == 0 && audioWritten < recording.audioSeconds) {
            recording.keepSilent ? writer.WriteAudio(nullptr, 0)
                                 : writer.WriteAudio(tone.data(), tone.size());
            ++audioWritten;
        }
    }
    // Write failures such as a full disk surface here, as Close's result.
    return writer.Close();
}

TEST(AviWriter, FfprobeReadsFramesRateSizeAndALawAudio) {
    TempDir dir;
    std::string path = dir.file("clip.avi");
    AviWriter writer;
    ASSERT_TRUE(writeRecording(writer, path, 15.0f, {.frames = 45, .audioSeconds = 3}));
    // The writer writes to a partial file and renames it on Close, so no partial may be left after
    // success.
    EXPECT_FALSE(isRegularFile(ReplacingFile::partialPathFor(path)));

    nlohmann::json probe = test::probeStreams(path);
    nlohmann::json video = test::streamOfType(probe, "video");
    ASSERT_TRUE(video.is_object()) << probe.dump();
    EXPECT_EQ(video["codec_name"], "mjpeg");
    EXPECT_EQ(video["codec_tag_string"], "MJPG");
    EXPECT_EQ(video["width"], 96);
    EXPECT_EQ(video["height"], 64);
    EXPECT_EQ(video["r_frame_rate"], "15/1");
    EXPECT_EQ(video["nb_frames"], "45");
    EXPECT_EQ(video["nb_read_frames"], "45");
    nlohmann::json audio = test::streamOfType(probe, "audio");
    ASSERT_TRUE(audio.is_object()) << probe.dump();
    EXPECT_EQ(audio["codec_name"], "pcm_alaw");
    EXPECT_EQ(audio["sample_rate"], "8000");
    EXPECT_EQ(audio["channels"], 1);
    // One audio packet per second: 3 seconds give 3 packets of 8000 samples.
    EXPECT_EQ(audio["nb_read_frames"], "3");
    EXPECT_EQ(test::decodeAudioSamples(path).size(), 3u * 8000);
}

TEST(AviWriter, RateIsHundredthsOfFramesPerSecond) {
    TempDir dir;
    std::string path = dir.file("ntsc.avi");
    AviWriter writer;
    ASSERT_TRUE(writeRecording(writer, path, 29.97f, {.frames = 10}));
    nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
    // 29.97 fps is stored as 2997/100, whole hundredths of a frame per second.
    EXPECT_EQ(video["r_frame_rate"], "2997/100");
}

TEST(AviWriter, SecondWithoutAudioIsSilence) {
    TempDir dir;
    std::string path = dir.file("quiet.avi");
    AviWriter writer;
    ASSERT_TRUE(
        writeRecording(writer, path, 5.0f, {.frames = 10, .audioSeconds = 2, .keepSilent = true}));
    std::vector<int16_t> samples = test::decodeAudioSamples(path);
    // Two seconds at 8000 samples per second; every sample must stay within 8 of zero.
    ASSERT_EQ(samples.size(), 16000u);
    int loudest = 0;
    for (int16_t sample : samples)
        loudest = std::max(loudest, std::abs(int(sample)));
    EXPECT_LE(loudest, 8);
}

TEST(AviWriter, EmptySlotsKeepTheTimeline) {
    TempDir dir;
    std::string path = dir.file("gaps.avi");
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path, AviWriter::kCodecJpeg, false, false, 96, 64, 10.0f));
    for (int frame = 0; frame < 20; ++frame) {
        // Frames 1, 5, 9, 13 and 17 become empty slots. The file must still count 20 frames and
        // last 2.0 s at 10 fps.
        if (frame % 4 == 1) {
            writer.SkipVideo();
            continue;
        }
        std::string jpeg = test::makeJpegFrame(96, 64, frame);
        ASSERT_TRUE(writer.WriteVideo(jpeg.data(), jpeg.size(), true, 64));
    }
    ASSERT_TRUE(writer.Close());
    nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
    EXPECT_EQ(video["nb_frames"], "20");
    EXPECT_DOUBLE_EQ(std::stod(video["duration"].get<std::string>()), 2.0);
}

TEST(AviWriter, SegmentsPastTheRiffLimitAreReadToTheLastFrame) {
    TempDir dir;
    std::string path = dir.file("long.avi");
    // A 256 KiB RIFF limit forces 400 frames and 40 audio seconds into extension segments. That
    // gives AVIX chunks, per-stream ix00 and ix01 indexes and the dmlh header.
    AviWriter writer({.riffBytes = 256 * 1024});
    ASSERT_TRUE(writeRecording(writer, path, 10.0f, {.frames = 400, .audioSeconds = 40}));
    std::string bytes = test::readFile(path);
    EXPECT_NE(bytes.find("AVIX"), std::string::npos);
    EXPECT_NE(bytes.find("ix00"), std::string::npos);
    EXPECT_NE(bytes.find("ix01"), std::string::npos);
    EXPECT_NE(bytes.find("dmlh"), std::string::npos);

    nlohmann::json probe = test::probeStreams(path);
    nlohmann::json video = test::streamOfType(probe, "video");
    ASSERT_TRUE(video.is_object()) << probe.dump();
    EXPECT_EQ(video["nb_read_frames"], "400");
    EXPECT_DOUBLE_EQ(std::stod(video["duration"].get<std::string>()), 40.0);
    EXPECT_EQ(test::decodeAudioSamples(path).size(), 40u * 8000);
    // ffmpeg starts half a second before the end and decodes to the last frame. An empty stderr
    // means the extended index reaches the file's end without errors.
    test::CommandResult last =
        test::runCommand("ffmpeg -v error -sseof -0.5 -i " + test::shellQuote(path) + " -f null -");
    EXPECT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(last.err, "");
}

TEST(AviWriter, FullDiskReportsFailureAndKeepsTheOldFile) {
    TempDir dir;
    std::string path = dir.file("full.avi");
    test::writeFile(path, "the earlier export");
    // A 64 KiB limit fails the ten-second write. The file already at path must keep its old
    // content and no partial file may remain.
    AviWriter writer({.capacityBytes = 64 * 1024});
    EXPECT_FALSE(writeRecording(writer, path, 10.0f, {.frames = 100, .audioSeconds = 10}));
    EXPECT_EQ(test::readFile(path), "the earlier export");
    EXPECT_FALSE(isRegularFile(ReplacingFile::partialPathFor(path)));
}

TEST(AviWriter, AbandonLeavesNoFile) {
    TempDir dir;
    std::string path = dir.file("cancelled.avi");
    AviWriter writer;
    ASSERT_TRUE(writer.Open(path, AviWriter::kCodecJpeg, true, false, 96, 64, 10.0f));
    std::string jpeg = test::makeJpegFrame(96, 64, 0);
    writer.WriteVideo(jpeg.data(), jpeg.size(), true, 64);
    // Abandon drops the partial file without renaming it, so neither path exists. A later Close
    // has nothing to finish and returns false.
    writer.Abandon();
    EXPECT_FALSE(isRegularFile(path));
    EXPECT_FALSE(isRegularFile(ReplacingFile::partialPathFor(path)));
    EXPECT_FALSE(writer.Close());
}

struct OpenCase {
    const char* name;
    // Codec numbers as Open takes them: 1 and 2 open, 3 is refused.
    int codec;
    int width, height;
    float fps;
    bool opens;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class AviWriterOpen : public testing::TestWithParam<OpenCase> {};

TEST_P(AviWriterOpen, RefusesImpossibleStreams) {
    const OpenCase& c = GetParam();
    TempDir dir;
    AviWriter writer;
    // Opened with both flags set, so the header carries every stream kind.
    EXPECT_EQ(writer.Open(dir.file("x.avi"), c.codec, true, true, c.width, c.height, c.fps),
              c.opens);
    if (c.opens) {
        EXPECT_TRUE(writer.Close());
    }
    // A refused Open leaves no file at the path. An accepted one, once closed, leaves exactly the
    // output file.
    EXPECT_EQ(isRegularFile(dir.file("x.avi")), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Cases, AviWriterOpen,
                         testing::Values(OpenCase{"Jpeg", 1, 720, 480, 15.0f, true},
                                         OpenCase{"Mpeg4", 2, 720, 480, 30.0f, true},
                                         OpenCase{"NegativeWidth", 1, -1, 480, 15.0f, false},
                                         OpenCase{"NegativeHeight", 1, 720, -480, 15.0f, false},
                                         OpenCase{"ZeroRate", 1, 720, 480, 0.0f, false},
                                         OpenCase{"UnknownCodec", 3, 720, 480, 15.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviWriter, RefusesAFrameOfAnotherHeight) {
    TempDir dir;
    AviWriter writer;
    ASSERT_TRUE(writer.Open(dir.file("x.avi"), AviWriter::kCodecJpeg, false, false, 96, 64, 10.0f));
    std::string jpeg = test::makeJpegFrame(96, 32, 0);
    // A 32-line frame sent to a 64-line stream is refused and not counted. The writer stays usable
    // and closes normally.
    EXPECT_FALSE(writer.WriteVideo(jpeg.data(), jpeg.size(), true, 32));
    EXPECT_EQ(writer.videoSamples(), 0);
    EXPECT_TRUE(writer.Close());
}

TEST(AviWriter, MpegFourStreamIsTaggedDivx) {
    TempDir dir;
    std::string path = dir.file("m4.avi");
    AviWriter writer;
    // Opened with audio but closed without any frame, so only the headers are written.
    ASSERT_TRUE(writer.Open(path, AviWriter::kCodecMpeg4, true, false, 720, 480, 15.0f));
    ASSERT_TRUE(writer.Close());
    std::string bytes = test::readFile(path);
    // The stream header's type "vids" is followed directly by the handler "divx", which ffprobe
    // reports as the codec tag.
    EXPECT_NE(bytes.find("vidsdivx"), std::string::npos);
    nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
    EXPECT_EQ(video["codec_tag_string"], "divx");
}

}  // namespace
}  // namespace dl
