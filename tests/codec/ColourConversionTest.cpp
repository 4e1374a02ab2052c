// Our conversion of the decoder's planar pictures against the decoder library's own BGR
// output (woven the same way), for progressive and interlaced streams made by an
// independent encoder (ffmpeg). The library's portable conversion, which it uses for
// interlaced pictures, is matched exactly; its vectorised one for progressive pictures
// computes with 6 fraction bits instead of 13 and may differ by rounding.
#include <gtest/gtest.h>
#include <xvid.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cli/RunCli.h"
#include "codec/CCodecMpeg4.h"
#include "codec/CodecFixtures.h"
#include "codec/PictureFilters.h"
#include "common/TestSupport.h"

namespace dl {
namespace {

// One generated stream. resolutionCode goes into each frame record, encoderFlags is appended to
// the ffmpeg command, and largestDifference is the per-byte tolerance.
struct StreamCase {
    const char* name;
    int width, height, resolutionCode;
    const char* encoderFlags;
    int largestDifference;  // in levels of a colour byte
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const StreamCase& row, std::ostream* out) {
    *out << row.name;
}

// The VOPs of an elementary stream; the headers before the first stay with it.
std::vector<std::string> splitVops(const std::string& stream) {
    // The MPEG-4 VOP start code. The search resumes after these 4 bytes, so overlapping matches
    // are not counted twice.
    const std::string vopStart("\x00\x00\x01\xB6", 4);
    std::vector<size_t> starts;
    for (size_t at = stream.find(vopStart); at != std::string::npos;
         at = stream.find(vopStart, at + 4))
        starts.push_back(at);
    std::vector<std::string> vops;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The first piece starts at 0. For example, headers at 0..30 with VOPs at 31 and 900 give
        // [0, 900) and [900, end). A stream without any start code yields no pieces.
        size_t begin = i == 0 ? 0 : starts[i];
        size_t end = i + 1 < starts.size() ? starts[i + 1] : stream.size();
        vops.push_back(stream.substr(begin, end - begin));
    }
    return vops;
}

// The library's own BGR pictures of the VOPs, without post-processing.
std::vector<std::vector<uint8_t>> libraryPictures(const std::vector<std::string>& vops, int width,
                                                  int height) {
    // A single decoder instance decodes the VOPs in order, so each predicted VOP has the previous
    // picture as its reference.
    XvidLibrary library;
    EXPECT_TRUE(library.load(kXvidLibraryName));
    xvid_dec_create_t create{};
    create.version = kXvidStructVersion;
    create.width = width;
    create.height = height;
    EXPECT_GE(library.decore(nullptr, XVID_DEC_CREATE, &create, nullptr), 0);
    std::vector<std::vector<uint8_t>> pictures;
    for (const std::string& vop : vops) {
        // Zero-filled, so a VOP that yields no picture leaves a black frame, which the comparison
        // then reports.
        std::vector<uint8_t> picture(size_t(width) * 3 * size_t(height));
        xvid_dec_frame_t frame{};
        frame.version = kXvidStructVersion;
        frame.general = XVID_LOWDELAY;
        frame.output.csp = XVID_CSP_BGR;
        frame.output.plane[0] = picture.data();
        frame.output.stride[0] = width * 3;
        size_t used = 0;
        xvid_dec_stats_t stats{};
        // A call may consume only headers (stats.type ≤ 0) before it returns a picture. The loop
        // feeds the rest of the VOP until a picture is decoded, the input is used up, or decore
        // consumes nothing or fails.
        while (used < vop.size() && stats.type <= 0) {
            // The stats struct is reset and re-versioned on each call, so the type from a previous
            // call cannot end the loop.
            stats = {};
            stats.version = kXvidStructVersion;
            frame.bitstream = const_cast<char*>(vop.data() + used);
            frame.length = int(vop.size() - used);
            int consumed = library.decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
            if (consumed <= 0) break;
            used += size_t(consumed);
        }
        pictures.push_back(std::move(picture));
    }
    library.decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    return pictures;
}

// Reads want.size() bytes from got, so got must hold at least that many.
int largestDifference(const std::vector<uint8_t>& want, const uint8_t* got) {
    int largest = 0;
    for (size_t i = 0; i < want.size(); ++i)
        largest = std::max(largest, std::abs(int(want[i]) - int(got[i])));
    return largest;
}

// Normal-speed playback with deblocking only when the setting asks for it. Deblock 0 below
// therefore leaves pictures unfiltered, just like the library output, which has no
// post-processing.
struct NormalPlay : PlayPaceSource {
    // No deblocking, as in playback at normal speed.
    PlayPace playPace() const override {
        return {.blendFields = true, .deblockOnlyBySetting = true};
    }
};

class ColourConversion : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ColourConversion, MatchesTheLibrarysBgrOutput) {
    const StreamCase& row = GetParam();
    test::TempDir dir;
    const std::string stream = dir.file("clip.m4v");
    // -g 100 over 4 frames makes only the first a key frame, and -bf 0 rules out B-frames, so each
    // VOP decodes to its own picture in stream order.
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(row.width) + "x" +
        std::to_string(row.height) + ":rate=10 -frames:v 4 -c:v mpeg4 -g 100 -bf 0 -q:v 5 " +
        row.encoderFlags + " -f m4v " + test::shellQuote(stream);
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> vops = splitVops(test::readFile(stream));
    // Four frames, so four VOPs, the first one carrying the stream headers.
    ASSERT_EQ(vops.size(), 4u);
    const auto expected = libraryPictures(vops, row.width, row.height);

    NormalPlay normalPlay;
    CCodecMpeg4 codec;
    codec.setPlayPaceSource(&normalPlay);
    // Both filters are off, so any difference can only come from the colour conversion.
    codec.setOptions({.deblock = 0, .deInterlace = 0});
    const size_t rowBytes = size_t(row.width) * 3;
    for (size_t i = 0; i < vops.size(); ++i) {
        const auto record = test::makeFrameRecord(
            row.resolutionCode, reinterpret_cast<const uint8_t*>(vops[i].data()), vops[i].size());
        ASSERT_TRUE(codec.Decode(row.width, row.height, record.data(), record.size())) << i;
        std::vector<uint8_t> want = expected[i];
        // For stacked-field heights the library returns the two fields one above the other.
        // Weaving them into alternate rows gives the layout our decoder shows.
        if (row.height >= kFieldStackedMinHeight) {
            std::vector<uint8_t> woven(want.size());
            weaveFields(want.data(), woven.data(), rowBytes, row.height);
            want = woven;
        }
        const uint8_t* got = codec.GetPicture();
        EXPECT_LE(largestDifference(want, got), row.largestDifference) << "frame " << i;
    }
}

// The lambda names each instance after its case, e.g.
// Streams/ColourConversion.MatchesTheLibrarysBgrOutput/Progressive720x240.
INSTANTIATE_TEST_SUITE_P(
    Streams, ColourConversion,
    ::testing::Values(StreamCase{"Progressive720x240", 720, 240, 3, "", 2},
                      StreamCase{"Interlaced720x240", 720, 240, 3, "-flags +ildct+ilme", 0},
                      StreamCase{"ProgressiveStackedFields", 720, 480, 4, "", 2},
                      StreamCase{"InterlacedStackedFields", 720, 480, 4, "-flags +ildct+ilme", 0},
                      StreamCase{"Small360x288", 360, 288, 130, "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
