// Suggestions from the cascades: a plate drawn by the sample-card writer is found.
#include <gtest/gtest.h>

#include "codec/TestPattern.h"
#include "redact/FaceAndPlateFinder.h"
#include "samplecard/MovingPlate.h"

namespace dl {
namespace {

TEST(FaceAndPlateFinder, LoadsDebiansCascades) {
    FaceAndPlateFinder finder;
    EXPECT_TRUE(finder.loaded()) << finder.error();
    FaceAndPlateFinder missing("/nonexistent");
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.error().find("/nonexistent/"), std::string::npos);
}

// A light plate with dark characters, as the plate cascade was trained on, standing in a
// stretch of pictures: one suggestion where it is, from the first picture it is in.
TEST(FaceAndPlateFinder, SuggestsAPlateOnceOverAStretch) {
    class StillPlate : public TrackPictures {
      public:
        void rewind(int64_t startMs) override { timeMs_ = startMs; }
        bool next(TrackPicture& picture) override {
            picture_ = makeTestPattern(720, 480, int(timeMs_ / 100), "CH1 12:00:00.000");
            samplecard::drawMovingPlate(picture_, plate, timeMs_);
            picture = {timeMs_, picture_.pixels.data(), 720, 480, picture_.rowBytes()};
            timeMs_ += 100;
            return true;
        }
        samplecard::MovingPlate plate;

      private:
        int64_t timeMs_ = 0;
        BgrPicture picture_;
    } pictures;
    pictures.plate.fromX = pictures.plate.toX = 200;
    pictures.plate.fromY = pictures.plate.toY = 300;
    pictures.plate.textScale = 3;
    pictures.plate.darkOnLight = true;
    pictures.plate.width = 142;
    pictures.plate.height = 48;
    const RedactBox truth{200, 300, 142, 48};

    FaceAndPlateFinder finder;
    ASSERT_TRUE(finder.loaded()) << finder.error();
    std::vector<int64_t> reached;
    std::vector<RedactSuggestion> suggestions = finder.findInStretch(
        2, pictures, 5000, 6000, 500, nullptr, [&](int64_t timeMs) { reached.push_back(timeMs); });
    EXPECT_EQ(reached, (std::vector<int64_t>{5000, 5500, 6000}));
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0].kind, SuggestionKind::Plate);
    EXPECT_EQ(suggestions[0].camera, 2);
    EXPECT_EQ(suggestions[0].timeMs, 5000);
    EXPECT_GE(overlapOf(suggestions[0].box, truth), 0.4);

    // Accepted, it becomes a followed box from where it was found.
    RedactTracks tracks = tracksOfSuggestions(suggestions);
    ASSERT_EQ(tracks.tracks.size(), 1u);
    EXPECT_TRUE(tracks.tracks[0].follow);
    EXPECT_EQ(tracks.tracks[0].camera, 2);
    EXPECT_EQ(tracks.tracks[0].keys[0].box, suggestions[0].box);
}

}  // namespace
}  // namespace dl
