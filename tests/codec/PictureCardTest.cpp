// A card written with real pictures (our encoders) read back by ffmpeg, by our decoders and
// through drivlook-cli decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/RunCli.h"
#include "codec/CCodecJpg.h"
#include "codec/CodecFixtures.h"
#include "codec/PictureFilters.h"
#include "common/TestSupport.h"
#include "formats/CInfoVdxFile.h"
#include "platform/FileSearch.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

using samplecard::PlannedRecording;

// Three short channel-1 recordings: 720×480 stacked fields, 720×240 fields, JPEG 720×480.
class PictureCard : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Fixing the zone makes the card's local start times the same on every machine.
        test::setTimeZone("UTC");
        // A raw pointer, so the card outlives each test and is removed by TearDownTestSuite; each
        // suite using this fixture writes a card before its first test.
        dir_ = new test::TempDir;
        samplecard::SampleCardOptions options;
        options.pictures = samplecard::codecPictures();
        samplecard::CardPlan plan;
        // Each recording lasts 2 seconds on the first channel (index 0) without audio; entries
        // start 10 seconds apart so they do not overlap.
        auto recording = [&](int entry, int second, uint8_t codecKind, uint8_t resolutionCode) {
            PlannedRecording r;
            r.entryNumber = entry;
            r.start = samplecard::makeLocalTime(2012, 5, 1, 10, 20, second);
            r.durationSeconds = 2;
            r.channels = {0};
            r.audio = false;
            r.codecKind = codecKind;
            r.resolutionCode = resolutionCode;
            plan.recordings.push_back(r);
        };
        recording(1, 0, 2, 4);
        recording(2, 10, 2, 3);
        recording(3, 20, 1, 4);
        // An ASSERT here only ends this function; the suite's tests still run and then fail to
        // load their pair.
        ASSERT_TRUE(samplecard::writeCard(dir_->file("card"), plan, options));
    }
    static void TearDownTestSuite() { delete dir_; }

    static std::string pairOf(int entry) {
        // The pattern is 000 plus the entry number, so entries 1 to 9 match names like 0001,*.vdx
        // in the normal folder of channel 1.
        const auto files = findEntries(dir_->file("card/ch1/normal"),
                                       "000" + std::to_string(entry) + ",*.vdx", EntryKind::File);
        // An empty path when nothing matches, which makes Load fail in the tests.
        return files.empty() ? std::string() : files.front();
    }

    // The picture the writer drew for frame i of a loaded pair.
    static BgrPicture expectedPicture(const CInfoVdxFile& pair, int i, int width, int height) {
        // The request is rebuilt from the frame index, size and the time stored for that frame in
        // the pair, so the picture is drawn anew rather than decoded.
        samplecard::PictureRequest request;
        request.frameIndex = i;
        request.width = width;
        request.height = height;
        request.time = pair.GetFrame(i)->time;
        return samplecard::sourcePicture(request);
    }

    static std::string recordBytes(const CInfoVdxFile& pair, int i) {
        // Reads the whole data file on each call and cuts out the record at the frame's offset and
        // size.
        const std::string data = test::readFile(pair.GetDataPath());
        return data.substr(pair.GetFrame(i)->offset, pair.GetFrame(i)->size);
    }

    static inline test::TempDir* dir_ = nullptr;
};

TEST_F(PictureCard, FfmpegDecodesTheMpeg4PayloadOfTheRecords) {
    CInfoVdxFile pair;
    ASSERT_TRUE(pair.Load(pairOf(1), 0));
    // Twenty frames in the 2-second recording, 10 a second.
    ASSERT_EQ(pair.frameCount(), 20);
    std::string stream;
    for (int i = 0; i < pair.frameCount(); ++i)
        stream += recordBytes(pair, i).substr(66);  // after FF D8 and the comment segment
    test::writeFile(dir_->file("payload.m4v"), stream);
    const std::string command =
        "ffmpeg -v error -y -f m4v -i " + test::shellQuote(dir_->file("payload.m4v")) +
        " -f rawvideo -pix_fmt bgr24 " + test::shellQuote(dir_->file("payload.bgr"));
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string decoded = test::readFile(dir_->file("payload.bgr"));
    const size_t frameBytes = 720 * 480 * 3;
    ASSERT_EQ(decoded.size(), 20 * frameBytes);
    // The first, a middle and the last frame are compared.
    for (int i : {0, 7, 19}) {
        const BgrPicture stored = stackFields(expectedPicture(pair, i, 720, 480));
        const auto* frame = reinterpret_cast<const uint8_t*>(decoded.data()) + i * frameBytes;
        EXPECT_GT(psnrDb(frame, stored.pixels.data(), frameBytes), 30.0) << "frame " << i;
    }
}

struct DecodeCase {
    int entry;
    int frame;
    int storedHeight;  // as written; single fields are shown line-doubled
};

class CliDecode : public PictureCard, public testing::WithParamInterface<DecodeCase> {};

TEST_P(CliDecode, ShowsTheSourcePattern) {
    const DecodeCase c = GetParam();
    CInfoVdxFile pair;
    ASSERT_TRUE(pair.Load(pairOf(c.entry), 0));
    const std::string out = dir_->file("frame-" + std::to_string(c.entry) + ".ppm");
    // Deinterlacing is fixed at 0 so the result does not follow the default setting.
    const test::CliResult result =
        test::runCli("", {"decode", pairOf(c.entry), "--frame", std::to_string(c.frame), "--out",
                          out, "--deinterlace", "0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const BgrPicture shown = test::readPpm(out);
    // Every layout is shown at 720×480, the 240-line field included.
    ASSERT_EQ(shown.width, 720);
    ASSERT_EQ(shown.height, 480);
    BgrPicture expected = expectedPicture(pair, c.frame, 720, c.storedHeight);
    // The reference for a single field goes through the same doubleLines step, into a 720×480
    // buffer from makeTestPattern whose contents are all overwritten.
    if (c.storedHeight == 240) {
        BgrPicture doubled = makeTestPattern(720, 480, 0, "");
        doubleLines(expected.pixels.data(), doubled.pixels.data(), 720 * 3, 240);
        expected = doubled;
    }
    // The 30 dB floor allows for lossy coding; the pictures are compared over all 720 × 480 × 3
    // bytes.
    EXPECT_GT(psnrDb(shown.pixels.data(), expected.pixels.data(), expected.pixels.size()), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CliDecode,
                         testing::Values(DecodeCase{1, 0, 480},    // key frame, stacked fields
                                         DecodeCase{1, 17, 480},   // predicted, fed from key 10
                                         DecodeCase{2, 13, 240},   // single field, doubled
                                         DecodeCase{3, 5, 480}));  // JPEG, stacked fields

// A pane smaller than the picture: the picture scaled down on the way, each pixel the
// rounded average of the pixels of the full picture it covers.
struct ScaleCase {
    const char* name;
    int entry, frame;
    int width, height;
};

void PrintTo(const ScaleCase& row, std::ostream* out) {
    *out << row.name;
}

// Width and height must not exceed those of full, so each target pixel covers at least one source
// pixel; bounds are floor(x × full.width / width), so for 720 to 358 columns pixel 0 covers
// columns 0 to 1 and pixel 178 covers 357 to 359.
BgrPicture boxAverage(const BgrPicture& full, int width, int height) {
    // Only its size is used; every byte is overwritten below.
    BgrPicture scaled = makeTestPattern(width, height, 0, "");
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int top = y * full.height / height, bottom = (y + 1) * full.height / height;
            const int left = x * full.width / width, right = (x + 1) * full.width / width;
            for (int colour = 0; colour < 3; ++colour) {
                int sum = 0;
                for (int sy = top; sy < bottom; ++sy)
                    for (int sx = left; sx < right; ++sx)
                        sum += full.row(sy)[3 * sx + colour];
                const int count = (bottom - top) * (right - left);
                // Adding half the count rounds to nearest: two pixels of 10 and 11 give (21 + 1) /
                // 2 = 11.
                scaled.row(y)[3 * x + colour] = uint8_t((sum + count / 2) / count);
            }
        }
    return scaled;
}

class CliScaledDecode : public PictureCard, public testing::WithParamInterface<ScaleCase> {};

TEST_P(CliScaledDecode, IsTheAverageOfThePixelsItCovers) {
    const ScaleCase c = GetParam();
    // Both decodes run with the same options apart from --size, so the scaled picture must equal
    // the box average of the full one exactly.
    auto decode = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> arguments = {
            "decode", pairOf(c.entry), "--frame", std::to_string(c.frame), "--out", out};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const test::CliResult result = test::runCli("", arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return test::readPpm(out);
    };
    const BgrPicture full = decode(dir_->file("full.ppm"), {});
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const BgrPicture scaled = decode(dir_->file("scaled.ppm"), {"--size", size});
    ASSERT_EQ(scaled.width, c.width);
    ASSERT_EQ(scaled.height, c.height);
    EXPECT_EQ(scaled.pixels, boxAverage(full, c.width, c.height).pixels);
}

// SameSize covers one pixel each and must match the full decode; DoubledField averages the
// line-doubled 480-line picture, not the stored 240 lines.
INSTANTIATE_TEST_SUITE_P(Panes, CliScaledDecode,
                         testing::Values(ScaleCase{"HalfSize", 1, 5, 360, 240},
                                         ScaleCase{"GridPane", 1, 17, 358, 238},
                                         ScaleCase{"NarrowOnly", 1, 0, 100, 480},
                                         ScaleCase{"SameSize", 1, 3, 720, 480},
                                         ScaleCase{"DoubledField", 2, 13, 179, 119},
                                         ScaleCase{"JpegThumbnail", 3, 5, 178, 118}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureCard, JpegStillKeepsTheFrameCommentSegment) {
    CInfoVdxFile pair;
    ASSERT_TRUE(pair.Load(pairOf(3), 0));
    // Record 4 of the JPEG pair; its bytes 2 to 65 are the 64-byte comment segment, checked by its
    // two marker bytes.
    const std::string record = recordBytes(pair, 4);
    const std::string comment = record.substr(2, 64);
    ASSERT_EQ(comment.substr(0, 2), "\xFF\xFE");
    CCodecJpg codec;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
    ASSERT_TRUE(codec.Decode(bytes, record.size()));
    const std::string still = dir_->file("still.jpg");
    ASSERT_TRUE(codec.SaveJpeg(480, 720, codec.GetPicture(), bytes, record.size(), still));
    // The saved still must contain those 64 bytes unchanged.
    EXPECT_NE(test::readFile(still).find(comment), std::string::npos);
}

TEST_F(PictureCard, DecodeRefusesFramesOutsideThePairAndOtherPictureFiles) {
    // Frame 20 is one past the last of the 20 frames.
    const auto outside =
        test::runCli("", {"decode", pairOf(1), "--frame", "20", "--out", dir_->file("x.png")});
    EXPECT_EQ(outside.exitCode, 1);
    const auto badName =
        test::runCli("", {"decode", pairOf(1), "--frame", "0", "--out", dir_->file("x.gif")});
    // An output name ending .gif is refused and no file is written.
    EXPECT_EQ(badName.exitCode, 1);
    EXPECT_FALSE(isRegularFile(dir_->file("x.gif")));
    // A width above 720, a missing height and a zero width are each refused, and each must leave
    // no x.png behind, which also requires the out-of-range frame run not to have written it.
    for (const char* size : {"721x480", "360x", "0x10"}) {
        const auto badSize = test::runCli("", {"decode", pairOf(1), "--frame", "0", "--out",
                                               dir_->file("x.png"), "--size", size});
        EXPECT_EQ(badSize.exitCode, 1) << size;
        EXPECT_FALSE(isRegularFile(dir_->file("x.png"))) << size;
    }
}

}  // namespace
}  // namespace dl
