// Following a region through a camera's pictures: a plate-like patch moving over the sample
// test pattern, followed from one key; through a post that hides it for a moment; out of
// the picture, where it is lost and said so; and corrected by a later key.
#include <gtest/gtest.h>

#include "codec/TestPattern.h"
#include "redact/RedactionPlan.h"
#include "samplecard/MovingPlate.h"

namespace dl {
namespace {

constexpr int kWidth = 720, kHeight = 480;
constexpr int64_t kStartMs = 1'000'000;
constexpr int kFrameMs = 66;  // about 15 frames per second

// The sample test pattern with a moving plate, frame by frame.
class DrawnPictures : public TrackPictures {
  public:
    DrawnPictures(samplecard::MovingPlate plate, int frames) : plate_(plate), frames_(frames) {}
    void rewind(int64_t startMs) override {
        next_ = int(std::max<int64_t>(0, (startMs - kStartMs) / kFrameMs));
    }
    bool next(TrackPicture& picture) override {
        if (next_ >= frames_) return false;
        int64_t timeMs = timeOf(next_);
        picture_ = makeTestPattern(kWidth, kHeight, next_, "CH1 12:00:00.000");
        samplecard::drawMovingPlate(picture_, plate_, timeMs);
        picture = {timeMs, picture_.pixels.data(), kWidth, kHeight, picture_.rowBytes()};
        ++next_;
        return true;
    }
    static int64_t timeOf(int frame) { return kStartMs + int64_t(frame) * kFrameMs; }

  private:
    samplecard::MovingPlate plate_;
    int frames_;
    int next_ = 0;
    BgrPicture picture_;
};

RedactBox truthAt(const samplecard::MovingPlate& plate, int64_t timeMs) {
    samplecard::PlateBox box = plate.boxAt(timeMs);
    return {box.x, box.y, box.width, box.height};
}

samplecard::MovingPlate plateOver(int frames) {
    samplecard::MovingPlate plate;
    plate.startMs = kStartMs;
    plate.endMs = DrawnPictures::timeOf(frames - 1);
    return plate;
}

RedactTrack followedFrom(const samplecard::MovingPlate& plate, std::vector<int64_t> keyTimes) {
    RedactTrack track{0, true, RedactShape::Box, {}, {}};
    for (int64_t timeMs : keyTimes)
        track.keys.push_back({timeMs, truthAt(plate, timeMs)});
    return track;
}

// The share of frames whose region overlaps the plate at least 0.7 (frames in the stretch).
double coveredShare(const RedactionPlan& plan, const samplecard::MovingPlate& plate, int first,
                    int last) {
    int covered = 0;
    for (int frame = first; frame <= last; ++frame) {
        int64_t timeMs = DrawnPictures::timeOf(frame);
        std::vector<RedactRegion> regions = plan.regionsAt(0, timeMs);
        if (!regions.empty() && overlapOf(regions[0].box, truthAt(plate, timeMs)) >= 0.7) ++covered;
    }
    return double(covered) / (last - first + 1);
}

TEST(TrackFollower, FollowsAMovingPlateFromOneKey) {
    const int frames = 60;
    samplecard::MovingPlate plate = plateOver(frames);
    RedactionPlan plan(RedactTracks{{followedFrom(plate, {kStartMs})}});
    DrawnPictures pictures(plate, frames);
    ASSERT_TRUE(plan.follow(0, pictures, DrawnPictures::timeOf(frames - 1)));
    EXPECT_GE(coveredShare(plan, plate, 0, frames - 1), 0.98);
    EXPECT_TRUE(plan.losses().empty()) << lossReport(plan.losses());
    EXPECT_TRUE(plan.regionsAt(0, kStartMs - 1).empty()) << "nothing before the first key";
}

TEST(TrackFollower, RunsThroughAPostThatHidesThePlateForAMoment) {
    const int frames = 60;
    samplecard::MovingPlate plate = plateOver(frames);
    plate.postX = 330;
    auto hidden = plate.hiddenStretch();
    ASSERT_TRUE(hidden);
    RedactionPlan plan(RedactTracks{{followedFrom(plate, {kStartMs})}});
    DrawnPictures pictures(plate, frames);
    ASSERT_TRUE(plan.follow(0, pictures, DrawnPictures::timeOf(frames - 1)));
    EXPECT_GE(coveredShare(plan, plate, 0, frames - 1), 0.9) << lossReport(plan.losses());
    // After the post the plate is followed again all the way.
    int after = int((hidden->second - kStartMs) / kFrameMs) + 2;
    EXPECT_GE(coveredShare(plan, plate, after, frames - 1), 0.98) << lossReport(plan.losses());
    // Any miss lies at the post and was found again.
    for (const RedactionLoss& loss : plan.losses()) {
        EXPECT_GE(loss.loss.lostMs, hidden->first);
        EXPECT_LE(loss.loss.lostMs, hidden->second);
        EXPECT_TRUE(loss.loss.regained) << lossReport(plan.losses());
    }
}

TEST(TrackFollower, SaysWhereThePlateLeftThePictureAndDropsIt) {
    const int frames = 45;
    samplecard::MovingPlate plate = plateOver(frames);
    plate.toX = 1000;  // out at the right edge about two thirds of the way
    RedactionPlan plan(RedactTracks{{followedFrom(plate, {kStartMs})}});
    DrawnPictures pictures(plate, frames);
    ASSERT_TRUE(plan.follow(0, pictures, DrawnPictures::timeOf(frames - 1)));
    std::vector<RedactionLoss> losses = plan.losses();
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_FALSE(losses[0].loss.foundMs);
    // Lost once half of it is outside, give or take a frame, and gone a second later.
    int64_t halfOutMs =
        kStartMs + int64_t((kWidth - plate.width / 2 - plate.fromX) /
                           double(plate.toX - plate.fromX) * double(plate.endMs - plate.startMs));
    EXPECT_NEAR(double(losses[0].loss.lostMs), double(halfOutMs), 3.0 * kFrameMs);
    EXPECT_TRUE(plan.regionsAt(0, DrawnPictures::timeOf(frames - 1)).empty());
    EXPECT_NE(lossReport(losses).find("track 1 (camera 1): lost at "), std::string::npos);
}

TEST(TrackFollower, TheNextKeyWins) {
    const int frames = 30;
    samplecard::MovingPlate plate = plateOver(frames);
    RedactTrack track = followedFrom(plate, {kStartMs});
    // A key that puts the region somewhere else (the user's correction) wins at its frame
    // and the region is followed from there.
    const RedactBox corrected{500, 100, 60, 40};
    int64_t keyMs = DrawnPictures::timeOf(20) + 10;  // within frame 20's showing
    track.keys.push_back({keyMs, corrected});
    RedactionPlan plan(RedactTracks{{track}});
    DrawnPictures pictures(plate, frames);
    ASSERT_TRUE(plan.follow(0, pictures, DrawnPictures::timeOf(frames - 1)));
    EXPECT_GE(overlapOf(plan.regionsAt(0, DrawnPictures::timeOf(19))[0].box,
                        truthAt(plate, DrawnPictures::timeOf(19))),
              0.7);
    ASSERT_EQ(plan.regionsAt(0, DrawnPictures::timeOf(20)).size(), 1u);
    EXPECT_EQ(plan.regionsAt(0, DrawnPictures::timeOf(20))[0].box, corrected);
    // The summary names the camera and the whole stretch.
    std::vector<RedactionSummary> summary = plan.summary(0, kStartMs + 100'000);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].fromMs, kStartMs);
    EXPECT_EQ(summary[0].tracks, 1);
}

TEST(TrackFollower, StopsWhenCancelled) {
    samplecard::MovingPlate plate = plateOver(30);
    RedactionPlan plan(RedactTracks{{followedFrom(plate, {kStartMs})}});
    DrawnPictures pictures(plate, 30);
    std::atomic<int> cancel{1};
    EXPECT_FALSE(plan.follow(0, pictures, DrawnPictures::timeOf(29), &cancel));
}

}  // namespace
}  // namespace dl
