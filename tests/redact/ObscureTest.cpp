// Hiding a region: what is left of a number plate inside it says (nearly) nothing of its
// characters, and nothing outside the region changes.
#include <gtest/gtest.h>

#include <cmath>

#include "codec/TestPattern.h"
#include "redact/Obscure.h"
#include "samplecard/MovingPlate.h"

namespace dl {
namespace {

constexpr int kWidth = 720, kHeight = 480;

BgrPicture pictureWithPlate(const std::string& text) {
    BgrPicture picture = makeTestPattern(kWidth, kHeight, 3, "CH1 12:00:00.000");
    samplecard::MovingPlate plate;
    plate.fromX = plate.toX = 200;
    plate.fromY = plate.toY = 300;
    plate.text = text;
    samplecard::drawMovingPlate(picture, plate, 0);
    return picture;
}

// Mean absolute difference of two pictures inside box.
double meanDifference(const BgrPicture& a, const BgrPicture& b, const RedactBox& box) {
    double sum = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = 3 * box.x; x < 3 * (box.x + box.width); ++x)
            sum += std::abs(int(a.row(y)[x]) - int(b.row(y)[x]));
    return sum / (3.0 * box.width * box.height);
}

struct StyleCase {
    const char* name;
    RedactStyle style;
    RedactShape shape;
};

class ObscureStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(ObscureStyles, TwoPlatesLookAlikeAfterwardsAndNothingOutsideChanges) {
    const RedactBox plateBox{200, 300, 96, 28};
    // A box a little larger than the plate, as a user draws it.
    const RedactRegion region{{196, 296, 104, 36}, GetParam().shape};
    BgrPicture first = pictureWithPlate("4711-08"), second = pictureWithPlate("3926-51");
    double before = meanDifference(first, second, plateBox);
    ASSERT_GT(before, 25.0) << "the plates differ plainly before";
    const BgrPicture plainFirst = first;
    obscureBgr(first.pixels.data(), first.rowBytes(), kWidth, kHeight, region, GetParam().style);
    obscureBgr(second.pixels.data(), second.rowBytes(), kWidth, kHeight, region, GetParam().style);
    double after = meanDifference(first, second, plateBox);
    EXPECT_LT(after, before / 5) << "before " << before << ", after " << after;
    // The plate itself is gone: its strokes (level 250 on 10) are averaged away.
    EXPECT_GT(meanDifference(first, plainFirst, plateBox), 25.0);

    // Pixels outside the region, and for an ellipse in its box's corners, are the same.
    size_t changedOutside = 0, changedCorner = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool same = std::equal(first.row(y) + 3 * x, first.row(y) + 3 * x + 3,
                                   plainFirst.row(y) + 3 * x);
            bool inside = x >= region.box.x && x < region.box.x + region.box.width &&
                          y >= region.box.y && y < region.box.y + region.box.height;
            if (!inside && !same) ++changedOutside;
            bool corner = inside && x < region.box.x + 3 && y < region.box.y + 3;
            if (corner && !same) ++changedCorner;
        }
    EXPECT_EQ(changedOutside, 0u);
    if (GetParam().shape == RedactShape::Ellipse) {
        EXPECT_EQ(changedCorner, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ObscureStyles,
    testing::Values(StyleCase{"Blur", RedactStyle::Blur, RedactShape::Box},
                    StyleCase{"Pixelate", RedactStyle::Pixelate, RedactShape::Box},
                    StyleCase{"BlurEllipse", RedactStyle::Blur, RedactShape::Ellipse}),
    [](const testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

// Each value left averages a square as tall as the region: one row for a plate, one value
// for a face.
TEST(ObscureGrid, CellsAreAsLargeAsTheShorterSide) {
    EXPECT_EQ(obscureGridOf({0, 0, 104, 36}).rows, 1);
    EXPECT_EQ(obscureGridOf({0, 0, 104, 36}).columns, 3);
    EXPECT_EQ(obscureGridOf({0, 0, 80, 90}).columns, 1);
    EXPECT_EQ(obscureGridOf({0, 0, 80, 90}).rows, 1);
    EXPECT_EQ(obscureGridOf({0, 0, 4, 4}).columns, 1);
}

// The planar form used by the MP4 export changes the region in all three planes, and a
// region half outside the picture only its inside part.
TEST(ObscureYuv, ChangesTheRegionInEveryPlaneAndNothingElse) {
    const int width = 64, height = 48;
    std::vector<uint8_t> y(size_t(width * height)), u(size_t(width * height / 4)),
        v(size_t(width * height / 4));
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = uint8_t((i * 37) % 251);
    for (size_t i = 0; i < u.size(); ++i) {
        u[i] = uint8_t((i * 53) % 241);
        v[i] = uint8_t((i * 71) % 239);
    }
    std::vector<uint8_t> y0 = y, u0 = u, v0 = v;
    obscureYuv420(y.data(), width, u.data(), v.data(), width / 2, width, height,
                  {{48, 8, 32, 16}, RedactShape::Box}, RedactStyle::Pixelate);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            bool inside = x >= 48 && row >= 8 && row < 24;
            size_t at = size_t(row * width + x);
            if (!inside) {
                EXPECT_EQ(y[at], y0[at]) << x << "," << row;
            }
        }
    // Pixelated inside: every luma pixel of a cell has one value.
    EXPECT_EQ(y[size_t(8 * width + 48)], y[size_t(23 * width + 63)]);
    EXPECT_NE(u, u0);
    EXPECT_NE(v, v0);
    for (int row = 0; row < height / 2; ++row)
        for (int x = 0; x < width / 2; ++x)
            if (!(x >= 24 && row >= 4 && row < 12)) {
                EXPECT_EQ(u[size_t(row * width / 2 + x)], u0[size_t(row * width / 2 + x)]);
            }
}

}  // namespace
}  // namespace dl
