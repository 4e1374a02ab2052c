// Weaving, line doubling and the de-interlacers on tiny pictures with known results.
#include "codec/PictureFilters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace dl {
namespace {

// A picture one pixel wide whose every byte of line y is value[y].
std::vector<uint8_t> column(const std::vector<uint8_t>& lines) {
    std::vector<uint8_t> picture;
    for (uint8_t v : lines)
        picture.insert(picture.end(), {v, v, v});
    return picture;
}

TEST(PictureFilters, WeaveAndDoubleLines) {
    std::vector<uint8_t> frame(12);
    weaveFields(column({0, 2, 1, 3}).data(), frame.data(), 3, 4);
    EXPECT_EQ(frame, column({0, 1, 2, 3}));
    std::vector<uint8_t> doubled(18);
    doubleLines(column({10, 20, 31}).data(), doubled.data(), 3, 3);
    EXPECT_EQ(doubled, column({10, 15, 20, 25, 31, 31}));
}

struct ModeCase {
    int mode;
    std::vector<uint8_t> source, expected;
};

class Deinterlace : public testing::TestWithParam<ModeCase> {};

TEST_P(Deinterlace, OneColumn) {
    const ModeCase& c = GetParam();
    std::vector<uint8_t> out(c.source.size());
    LinePass combAdaptive;
    const int height = static_cast<int>(c.source.size() / 3);
    deinterlace(c.mode, frameRows(c.source.data(), 3, height), out.data(), 1, 3, combAdaptive);
    EXPECT_EQ(out, c.expected);
    // Reading the same frame as two stacked fields gives the same result.
    std::vector<uint8_t> stacked(c.source.size()), fromFields(c.source.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(stacked.data() + 3 * ((y % 2) * (height / 2) + y / 2), c.source.data() + 3 * y,
                    3);
    deinterlace(c.mode, stackedFieldRows(stacked.data(), 3, height), fromFields.data(), 1, 3,
                combAdaptive);
    EXPECT_EQ(fromFields, out);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Deinterlace,
    testing::Values(
        // Line averaging: odd lines from the even lines around them; last repeats.
        ModeCase{1, column({10, 99, 21, 99, 40, 0}), column({10, 15, 21, 30, 40, 40})},
        // Blend: (a/4 + b/2 + c/4) inside, averages at the borders.
        ModeCase{2, column({10, 99, 21, 99}), column({54, 56, 58, 60})},
        // Comb-adaptive: a strongly combing odd line is replaced, smooth lines stay.
        ModeCase{3, column({0, 255, 0, 255, 0, 255}), column({0, 0, 0, 0, 0, 127})},
        ModeCase{3, column({10, 12, 14, 16, 18, 20}), column({10, 12, 14, 16, 18, 20})},
        // Any other mode copies.
        ModeCase{7, column({1, 2, 3, 4}), column({1, 2, 3, 4})}));

TEST(PictureFilters, ModeAndDeblockFollowSettingsAndPace) {
    constexpr PlayPace still = kStillPace;
    constexpr PlayPace blend{.blendFields = true};
    constexpr PlayPace blendNoDeblock{.blendFields = true, .deblockOnlyBySetting = true};
    constexpr PlayPace noDeblock{.deblockOnlyBySetting = true};
    struct Case {
        int setting;
        PlayPace pace;
        int mode;
    };
    for (Case c : {Case{99, still, 3}, Case{99, blend, 2}, Case{99, blendNoDeblock, 2},
                   Case{99, noDeblock, 3}, Case{1, blend, 1}, Case{0, blend, 0}, Case{3, still, 3}})
        EXPECT_EQ(deinterlaceModeFor(c.setting, c.pace), c.mode)
            << c.setting << "/" << c.pace.blendFields;
    EXPECT_TRUE(deblockWanted(0, still));
    EXPECT_TRUE(deblockWanted(0, blend));
    EXPECT_FALSE(deblockWanted(0, blendNoDeblock));
    EXPECT_FALSE(deblockWanted(0, noDeblock));
    EXPECT_TRUE(deblockWanted(1, blendNoDeblock));
}

// The vectorised line kernels against the portable ones, through whole pictures in every
// mode: planar sources converted (stacked fields woven), packed rows unpacked, fields
// doubled; noise combs everywhere, bars only at their edges, a smooth ramp nowhere, and
// lines alternating by 0 to 24 levels (the same across each 32 pixels), around the threshold.
enum class Picture { Noise, Bars, Ramp, FineComb };

struct KernelCase {
    const char* name;
    int width, height;
    Picture picture;
};

void PrintTo(const KernelCase& row, std::ostream* out) {
    *out << row.name;
}

class VectorisedLines : public testing::TestWithParam<KernelCase> {};

std::vector<uint8_t> samples(Picture picture, size_t count, int width, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        bytes[i] = picture == Picture::Noise  ? uint8_t(random())
                   : picture == Picture::Bars ? uint8_t((x / 7 + y) % 2 ? 235 : 16)
                   : picture == Picture::FineComb
                       ? uint8_t(100 + (y % 2) * (x / 32 % 25) + random() % 3)
                       : uint8_t(16 + (x + y) % 200);
    }
    return bytes;
}

// The picture of each mode from a planar source (and, in mode 1, a doubled field) and from
// packed rows, with the kernels of a level.
std::vector<std::vector<uint8_t>> allModes(const KernelCase& c, SimdLevel level) {
    const ColourLineKernels& kernels = colourLineKernels(level);
    const int lumaStride = (c.width + 31) & ~31, chromaStride = ((c.width + 1) / 2 + 31) & ~31;
    std::vector<uint8_t> luma =
        samples(c.picture, size_t(lumaStride * (c.height + 16)), lumaStride, 1);
    std::vector<uint8_t> cb =
        samples(c.picture, size_t(chromaStride * (c.height / 2 + 16)), chromaStride, 2);
    std::vector<uint8_t> cr =
        samples(c.picture, size_t(chromaStride * (c.height / 2 + 16)), chromaStride, 3);
    const YuvPlanes planes{luma.data(), cb.data(), cr.data(), lumaStride, chromaStride, false};
    const std::vector<uint8_t> packed =
        samples(c.picture, size_t(c.width * 3 * c.height), c.width * 3, 4);
    const RowTable rows = frameRows(packed.data(), size_t(c.width) * 3, c.height);
    std::vector<std::vector<uint8_t>> pictures;
    LinePass pass;
    for (int mode = 0; mode <= 3; ++mode) {
        for (int source = 0; source < 2; ++source) {
            std::vector<uint8_t> picture(size_t(c.width) * 3 * size_t(c.height));
            PackedBgrTarget target(picture.data(), size_t(c.width) * 3, c.width, kernels);
            YuvFrameSource planar(planes, c.width, c.height, true, kernels);
            BgrRowSource rowSource(rows, c.width, kernels);
            if (source == 0)
                pass.run(mode, planar, target, level);
            else
                pass.run(mode, rowSource, target, level);
            pictures.push_back(std::move(picture));
        }
    }
    std::vector<uint8_t> doubled(size_t(c.width) * 3 * size_t(c.height) * 2);
    YuvFrameSource field(planes, c.width, c.height, false, kernels);
    DoubledFieldSource twice(field);
    PackedBgrTarget target(doubled.data(), size_t(c.width) * 3, c.width, kernels);
    pass.run(1, twice, target, level);
    pictures.push_back(std::move(doubled));
    return pictures;
}

TEST_P(VectorisedLines, MatchThePortableKernels) {
    if (bestSimdLevel() != SimdLevel::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    const auto portable = allModes(GetParam(), SimdLevel::Portable);
    const auto vectorised = allModes(GetParam(), SimdLevel::Avx2);
    ASSERT_EQ(vectorised.size(), portable.size());
    for (size_t i = 0; i < portable.size(); ++i)
        EXPECT_EQ(vectorised[i], portable[i]) << "picture " << i << " (mode " << i / 2 << ")";
}

INSTANTIATE_TEST_SUITE_P(Pictures, VectorisedLines,
                         testing::Values(KernelCase{"Noise720x480", 720, 480, Picture::Noise},
                                         KernelCase{"Bars720x480", 720, 480, Picture::Bars},
                                         KernelCase{"Ramp360x288", 360, 288, Picture::Ramp},
                                         KernelCase{"FineComb720x480", 720, 480, Picture::FineComb},
                                         KernelCase{"NoiseOddWidth", 45, 10, Picture::Noise},
                                         KernelCase{"BarsOneColumn", 1, 6, Picture::Bars}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
