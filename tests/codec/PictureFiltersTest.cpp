// Weaving, line doubling and the de-interlacers on tiny pictures with known results.
#include "codec/PictureFilters.h"

#include <gtest/gtest.h>

#include <cstring>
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
    CombAdaptiveDeinterlacer combAdaptive;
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

TEST(PictureFilters, ModeAndDeblockFollowSettingsAndPlayState) {
    struct Case {
        int setting, playState, mode;
    };
    for (Case c : {Case{99, 1, 3}, Case{99, 3, 2}, Case{99, 4, 2}, Case{99, 7, 2}, Case{99, 13, 2},
                   Case{99, 2, 3}, Case{99, 8, 3}, Case{1, 3, 1}, Case{0, 3, 0}})
        EXPECT_EQ(deinterlaceModeFor(c.setting, c.playState), c.mode)
            << c.setting << "/" << c.playState;
    EXPECT_TRUE(deblockWanted(0, 1));
    EXPECT_FALSE(deblockWanted(0, 3));
    EXPECT_FALSE(deblockWanted(0, 7));
    EXPECT_FALSE(deblockWanted(0, 13));
    EXPECT_TRUE(deblockWanted(0, 4));
    EXPECT_TRUE(deblockWanted(1, 3));
}

}  // namespace
}  // namespace dl
