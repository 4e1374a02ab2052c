// The cells of the 2 x 2 grid as the settings file and --grid-order write them: each camera
// and the information text exactly once, or no grid at all.
#include <gtest/gtest.h>

#include "app/CameraGrid.h"

namespace dl {
namespace {

struct GridTextCase {
    const char* text;
    const char* read;  // as written back; nullptr: refused
};

class CameraGridText : public ::testing::TestWithParam<GridTextCase> {};

TEST_P(CameraGridText, ReadsEachContentOnceOrNothing) {
    const auto grid = CameraGrid::parse(GetParam().text);
    if (!GetParam().read) {
        EXPECT_FALSE(grid.has_value()) << grid->text();
        return;
    }
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->text(), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CameraGridText,
    ::testing::Values(GridTextCase{"1,2,3,info", "1,2,3,info"},
                      GridTextCase{" I , 3,2 ,1", "info,3,2,1"},
                      GridTextCase{"INFO,1,2,3", "info,1,2,3"}, GridTextCase{"", nullptr},
                      GridTextCase{"1,2,3", nullptr}, GridTextCase{"1,2,3,4", nullptr},
                      GridTextCase{"1,2,3,info,1", nullptr}, GridTextCase{"1,2,,3,info", nullptr},
                      GridTextCase{"0,1,2,info", nullptr}, GridTextCase{"1,1,2,3", nullptr}));

TEST(CameraGrid, PlacingAContentMovesWhatWasThereToItsOldCell) {
    CameraGrid grid;
    grid.place(kGridInfo, 0);
    EXPECT_EQ(grid.text(), "info,2,3,1");
    grid.swap(kGridRear, kGridInterior);
    EXPECT_EQ(grid.text(), "info,3,2,1");
    EXPECT_EQ(grid.cellOf(kGridFront), 3);
    EXPECT_FALSE(grid.isStandard());
}

}  // namespace
}  // namespace dl
