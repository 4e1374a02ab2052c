// Deblocking: the vectorised filter against the portable one, the edge between stacked
// fields, and the quality of deblocked pictures of a low-bitrate recording as drivlook-cli
// decode shows them, against the picture without deblocking and the library's own
// post-filter.
#include "codec/Deblocking.h"

#include <gtest/gtest.h>
#include <xvid.h>

#include <random>

#include "cli/RunCli.h"
#include "codec/CodecFixtures.h"
#include "codec/LinePass.h"
#include "codec/PictureFilters.h"
#include "codec/XvidLibrary.h"
#include "common/TestSupport.h"
#include "formats/CInfoVdxFile.h"
#include "platform/FileSearch.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// A 4:2:0 picture in padded planes, with a quantiser table.
struct TestPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> luma, cb, cr;
    QuantiserTable quantisers;

    // Shift 0 is for luma and 1 for chroma. The size rounds up, so a width of 45 gives chroma 23
    // wide, and the stride is padded to a multiple of 32.
    Plane plane(std::vector<uint8_t>& samples, int shift) {
        const int w = (width + shift) >> shift, h = (height + shift) >> shift;
        return {samples.data(), w, h, roundUpTo32(w)};
    }
    void run(Deblocker& deblocker, bool stacked, SimdLevel level) {
        deblocker.run(plane(luma, 0), plane(cb, 1), plane(cr, 1), quantisers, stacked, level);
    }
    // The samples inside the picture, padding left out.
    std::vector<uint8_t> visible() {
        // Rows of luma, then cb, then cr, with stride padding dropped, so comparisons ignore
        // padding bytes.
        std::vector<uint8_t> samples;
        for (auto [buffer, shift] : {std::pair{&luma, 0}, {&cb, 1}, {&cr, 1}}) {
            const Plane p = plane(*buffer, shift);
            for (int y = 0; y < p.height; ++y)
                samples.insert(samples.end(), p.data + y * p.stride,
                               p.data + y * p.stride + p.width);
        }
        return samples;
    }
};

enum class Content { BlockyFlat, Noise, FieldSeam };

// Blocks of 8 × 8 at a level each with a little noise and some slopes (both filter modes
// get work), plain noise, or two flat fields one level apart.
TestPicture makePicture(int width, int height, Content content, unsigned seed) {
    TestPicture picture{width, height, {}, {}, {}, {}};
    std::mt19937 random(seed);
    auto fill = [&](std::vector<uint8_t>& samples, int shift) {
        const int w = (width + shift) >> shift, h = (height + shift) >> shift;
        // Each plane is padded to a stride that is a multiple of 32 and to a multiple of 16 rows,
        // and zeroed.
        samples.assign(size_t(roundUpTo32(w)) * size_t(roundUpTo16(h)), 0);
        // One level per 8 × 8 block, plus a spare column and row for partial blocks: w = 360 gives
        // 46 columns. Levels run from 40 to 199.
        std::vector<int> blockLevel(size_t((w / 8 + 1) * (h / 8 + 1)));
        for (int& level : blockLevel)
            level = 40 + int(random() % 160);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A random value is drawn for every sample, even where the content then replaces
                // it.
                int value = int(random() % 256);
                if (content == Content::BlockyFlat)
                    value = blockLevel[size_t((y / 8) * (w / 8 + 1) + x / 8)] + int(random() % 3) +
                            ((x / 8) % 3 == 0 ? x % 8 : 0);
                // Top half 100 and bottom half 104, in every plane.
                if (content == Content::FieldSeam) value = y < h / 2 ? 100 : 104;
                samples[size_t(y * roundUpTo32(w) + x)] = uint8_t(value);
            }
    };
    fill(picture.luma, 0);
    fill(picture.cb, 1);
    fill(picture.cr, 1);
    QuantiserTable& table = picture.quantisers;
    // One quantiser per 16 × 16 macroblock, rounded up: 720 × 480 gives 45 × 30. The field seam
    // uses a fixed 12, so the filter has enough strength to act, and other contents draw from
    // 1..31.
    table.columns = (width + 15) / 16;
    table.rows = (height + 15) / 16;
    for (int i = 0; i < table.columns * table.rows; ++i)
        table.values.push_back(uint8_t(content == Content::FieldSeam ? 12 : 1 + random() % 31));
    return picture;
}

struct VectorisedCase {
    const char* name;
    int width, height;
    bool stacked;
    Content content;
};

void PrintTo(const VectorisedCase& row, std::ostream* out) {
    *out << row.name;
}

class VectorisedDeblocking : public testing::TestWithParam<VectorisedCase> {};

TEST_P(VectorisedDeblocking, MatchesThePortableFilter) {
    // Without AVX2 the two runs would not compare different code paths.
    if (bestSimdLevel() != SimdLevel::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    const VectorisedCase& c = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        TestPicture portable = makePicture(c.width, c.height, c.content, seed);
        // A copy, so both filters start from identical samples and quantisers.
        TestPicture vectorised = portable;
        const std::vector<uint8_t> before = portable.visible();
        Deblocker deblocker;
        portable.run(deblocker, c.stacked, SimdLevel::Portable);
        vectorised.run(deblocker, c.stacked, SimdLevel::Avx2);
        // The filter must have changed something, or the equality below would prove nothing.
        EXPECT_NE(portable.visible(), before) << "seed " << seed;
        EXPECT_EQ(vectorised.visible(), portable.visible()) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, VectorisedDeblocking,
    testing::Values(VectorisedCase{"StackedFields720x480", 720, 480, true, Content::BlockyFlat},
                    VectorisedCase{"Noise720x480", 720, 480, true, Content::Noise},
                    VectorisedCase{"Field720x240", 720, 240, false, Content::BlockyFlat},
                    VectorisedCase{"Small360x240", 360, 240, false, Content::BlockyFlat},
                    VectorisedCase{"Pal720x576", 720, 576, true, Content::Noise},
                    VectorisedCase{"Tiny40x24", 40, 24, false, Content::BlockyFlat}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Deblocking, LeavesTheEdgeBetweenStackedFieldsAlone) {
    // Two flat fields a small step apart: as one frame the step is smoothed away, as two
    // stacked fields it is the fields' border and stays.
    for (bool stacked : {true, false}) {
        // The field seam lies between luma rows 31 and 32 (h / 2 = 32). The check reads column 0
        // of both rows: stacked, both keep 100 and 104; as one frame, at least one of them
        // changes.
        TestPicture picture = makePicture(64, 64, Content::FieldSeam, 1);
        Deblocker deblocker;
        picture.run(deblocker, stacked, bestSimdLevel());
        const int stride = roundUpTo32(64);
        EXPECT_EQ(
            picture.luma[size_t(31 * stride)] != 100 || picture.luma[size_t(32 * stride)] != 104,
            !stacked)
            << (stacked ? "stacked fields" : "one frame");
    }
}

// One low-bitrate 720×480 recording (stacked fields) on a sample card.
class LowBitrateRecording : public testing::Test {
  protected:
    // The card is built once for the whole suite. dir_ is a raw pointer so the folder lives until
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        test::setTimeZone("UTC");
        dir_ = new test::TempDir;
        samplecard::SampleCardOptions options;
        options.pictures = samplecard::codecPictures(0);
        samplecard::CardPlan plan;
        samplecard::PlannedRecording recording;
        recording.entryNumber = 1;
        recording.start = samplecard::makeLocalTime(2012, 5, 1, 10, 20, 0);
        recording.durationSeconds = 2;
        recording.channels = {0};
        recording.audio = false;
        // Resolution code 4 with a 720 × 480 picture, which the decoder treats as stacked fields.
        recording.resolutionCode = 4;
        plan.recordings.push_back(recording);
        ASSERT_TRUE(samplecard::writeCard(dir_->file("card"), plan, options));
        // The recording must produce exactly one .vdx file, the one the tests decode.
        const auto pairs = findEntries(dir_->file("card/ch1/normal"), "*.vdx", EntryKind::File);
        ASSERT_EQ(pairs.size(), 1u);
        pairPath_ = pairs.front();
    }
    static void TearDownTestSuite() { delete dir_; }

    // The picture drivlook-cli decode shows for a frame at a play state (Deblock 0).
    static BgrPicture shown(int frame, int playState) {
        // Every call writes the same file, so each result is read before the next call.
        const std::string out = dir_->file("shown.ppm");
        const test::CliResult result =
            test::runCli("", {"decode", pairPath_, "--frame", std::to_string(frame), "--out", out,
                              "--deinterlace", "0", "--deblock", "0", "--play-state",
                              std::to_string(playState)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return test::readPpm(out);
    }

    static inline test::TempDir* dir_ = nullptr;
    static inline std::string pairPath_;
};

// The library's own post-filter on the records from the key frame to the frame, converted
// and woven as ours.
BgrPicture libraryDeblocked(const CInfoVdxFile& pair, const std::string& data, int frame) {
    XvidLibrary library;
    EXPECT_TRUE(library.load(kXvidLibraryName));
    xvid_dec_create_t create{};
    create.version = kXvidStructVersion;
    create.width = 720;
    create.height = 480;
    EXPECT_GE(library.decore(nullptr, XVID_DEC_CREATE, &create, nullptr), 0);
    // Planar 4:2:0: Y is 720 × 480 at offset 0, U is 360 × 240 at 345600, V is 360 × 240 at
    // 432000, for 518400 bytes in total.
    std::vector<uint8_t> yuv(720 * 480 * 3 / 2);
    YuvPlanes planes{yuv.data(), yuv.data() + 720 * 480, yuv.data() + 720 * 480 * 5 / 4, 720, 360};
    // Steps back to the nearest record whose frameType is 2, or to record 0, then decodes forward
    // so every predicted frame has its references.
    int key = frame;
    while (key > 0 && pair.GetFrame(key)->frameType != 2)
        --key;
    for (int i = key; i <= frame; ++i) {
        const std::string record = data.substr(pair.GetFrame(i)->offset, pair.GetFrame(i)->size);
        xvid_dec_frame_t decode{};
        decode.version = kXvidStructVersion;
        decode.general = XVID_LOWDELAY | XVID_DEBLOCKY | XVID_DEBLOCKUV;
        decode.output.csp = XVID_CSP_PLANAR;
        decode.output.plane[0] = planes.y;
        decode.output.plane[1] = planes.u;
        decode.output.plane[2] = planes.v;
        decode.output.stride[0] = 720;
        decode.output.stride[1] = decode.output.stride[2] = 360;
        size_t used = 66;  // after FF D8 and the frame header's comment segment
        xvid_dec_stats_t stats{};
        // The same header-then-picture loop as for a whole VOP. The planes hold the picture
        // decoded last, which is the requested frame.
        while (used < record.size() && stats.type <= 0) {
            stats = {};
            stats.version = kXvidStructVersion;
            decode.bitstream = const_cast<char*>(record.data() + used);
            decode.length = int(record.size() - used);
            const int consumed = library.decore(create.handle, XVID_DEC_DECODE, &decode, &stats);
            if (consumed <= 0) break;
            used += size_t(consumed);
        }
    }
    library.decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    // The pattern serves only as a 720 × 480 BGR buffer that the conversion pass fills.
    BgrPicture woven = makeTestPattern(720, 480, 0, "");
    // The portable kernels make the conversion and weave of the library's planes deterministic on
    // every processor.
    const ColourLineKernels& kernels = colourLineKernels(SimdLevel::Portable);
    YuvFrameSource source(planes, 720, 480, true, kernels);
    PackedBgrTarget target(woven.pixels.data(), 720 * 3, 720, kernels);
    LinePass().run(0, source, target);
    return woven;
}

TEST_F(LowBitrateRecording, PausedPictureIsDeblockedAndCloserToTheSource) {
    CInfoVdxFile pair;
    ASSERT_TRUE(pair.Load(pairPath_, 0));
    const std::string data = test::readFile(pair.GetDataPath());
    double plain = 0, deblocked = 0, library = 0;
    // Five frames spread over the 2-second recording.
    const std::vector<int> frames = {0, 4, 9, 13, 19};
    for (int frame : frames) {
        samplecard::PictureRequest request;
        request.frameIndex = frame;
        request.time = pair.GetFrame(frame)->time;
        const BgrPicture source = samplecard::sourcePicture(request);
        const uint8_t* want = source.pixels.data();
        // Normal play with Deblock 0: no deblocking; paused: deblocked.
        plain += test::lumaPsnrDb(shown(frame, 3).pixels.data(), want, 720 * 480);
        deblocked += test::lumaPsnrDb(shown(frame, 1).pixels.data(), want, 720 * 480);
        library +=
            test::lumaPsnrDb(libraryDeblocked(pair, data, frame).pixels.data(), want, 720 * 480);
    }
    const double count = double(frames.size());
    // The averages are written to the test report so the three scores can be compared across runs.
    RecordProperty("PlainDb", std::to_string(plain / count));
    RecordProperty("DeblockedDb", std::to_string(deblocked / count));
    RecordProperty("LibraryDb", std::to_string(library / count));
    // Deblocking must raise the average PSNR by more than 0.1 dB, so plain at 30.0 dB needs
    // deblocked above 30.1 dB. It may also trail the library's filter by at most 0.5 dB.
    EXPECT_GT(deblocked / count, plain / count + 0.1);
    EXPECT_GE(deblocked / count, library / count - 0.5);
}

}  // namespace
}  // namespace dl
