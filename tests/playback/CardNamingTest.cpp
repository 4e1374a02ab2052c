// Cards as real recorders and backups leave them, loaded through the viewer session:
// folders and memo files in upper case, and a normal group cut by a power loss at either
// end. Every camera, the sound and every frame the card holds are there.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "samplecard/SoundTimeCode.h"

namespace dl {
namespace {

using test::SessionFixture;

// Plays the current drive at normal speed for a few seconds; the time-code clicks heard.
size_t clicksHeard(SessionFixture& f) {
    f.session.clock().playAt(CMgrPlayControl::kPlay);
    for (int tick = 0; tick < 120; ++tick)
        f.tick();
    f.session.Stop();
    return samplecard::findTimeCodeClicks(f.driveSound().written()).size();
}

TEST(CardNaming, UpperCaseFoldersAndMemoNamesLoadEveryCameraAndTheSound) {
    test::TempDir dir;
    const std::string root = dir.file("card");
    test::writeSessionCard(root);
    test::upperCaseNames(root);
    SessionFixture f(root);

    ASSERT_EQ(f.load(CatalogueList::Event, {test::kThreeChannelEvent}), LoadResult::Loaded);
    for (int c = 0; c < 3; ++c) {
        const test::ShownPane& pane = f.panes.panes[size_t(c)];
        ASSERT_TRUE(pane.stamp) << "channel " << c;
        EXPECT_EQ(pane.stamp->channel, c);
    }
    EXPECT_GE(clicksHeard(f), 2u);

    ASSERT_EQ(f.load(CatalogueList::Normal, {test::kGappedGroup}), LoadResult::Loaded);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(f.drive().channel(c).fileCount(), 3) << "channel " << c;

    ASSERT_EQ(f.load(CatalogueList::Memo, {0}), LoadResult::Loaded);
    ASSERT_NE(f.memoSound(), nullptr);
    f.time.advance(500);
    f.memoSound()->advance();
    EXPECT_GT(f.memoSound()->playedSamples(), 0);
}

struct CutCase {
    const char* name;
    int entryNumber;
    int startSecond;  // of the session card's time; the group's files start at 0, 10 and 25
};

class CutGroup : public testing::TestWithParam<CutCase> {};

// The footage next to a power cut opens: the group's span runs over its files with frames,
// and it plays from their first frame to their last.
TEST_P(CutGroup, PlaysFromItsFirstFrameToItsLast) {
    test::TempDir dir;
    const std::string root = dir.file("card");
    test::writeSessionCard(root);
    test::writeCutRecording(root, GetParam().entryNumber, GetParam().startSecond);
    SessionFixture f(root);
    ASSERT_EQ(f.catalogue.lists().normalRows.at(size_t(test::kGappedGroup)).fileCount, 4)
        << "the cut file belongs to the group";

    ASSERT_EQ(f.load(CatalogueList::Normal, {test::kGappedGroup}), LoadResult::Loaded);
    EXPECT_TRUE(f.prompts.prompts.empty());
    CDriveRecInfo& drive = f.drive();
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    ASSERT_EQ(key.fileCount(), 3);
    const int64_t firstMs = key.frameMs(0, 0);
    const int64_t lastMs = key.frameMs(2, key.file(2).frameCount() - 1);
    EXPECT_EQ(drive.beginMs(), firstMs);
    EXPECT_EQ(drive.endMs(), lastMs);
    EXPECT_EQ(f.panes.panes[0].stamp->timeNear(firstMs), firstMs);

    f.session.clock().playAt(CMgrPlayControl::kPlay);
    for (int tick = 0; tick < 2000 && f.session.clock().videoTimerRunning(); ++tick)
        f.tick();
    EXPECT_EQ(f.session.clock().playState(), CMgrPlayControl::kStopped);
    const test::ShownPane& shown = f.panes.panes[size_t(drive.keyChannel())];
    ASSERT_TRUE(shown.stamp);
    EXPECT_EQ(shown.stamp->timeNear(lastMs), lastMs);
}

INSTANTIATE_TEST_SUITE_P(Ends, CutGroup,
                         testing::Values(CutCase{"CutFirst", 0, -2}, CutCase{"CutLast", 7, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AreaCase {
    const char* name;
    int mapType;
    bool positionValid;
};

class MapArea : public testing::TestWithParam<AreaCase> {};

// With a Korean map (MapType 2 or 3) a position outside its area is no position; the
// setting counts from the next load on.
TEST_P(MapArea, DecidesWhetherAPositionAbroadIsValid) {
    test::TempDir dir;
    const std::string root = dir.file("card");
    test::writeSessionCard(root);
    test::writeEventAbroad(root, 8, 400);
    SessionFixture f(root);
    const int abroad = int(f.catalogue.lists().eventRows.size()) - 1;
    ASSERT_EQ(f.load(CatalogueList::Event, {abroad}), LoadResult::Loaded);
    ASSERT_FALSE(f.positions.positions.empty());
    EXPECT_EQ(f.positions.positions.back().gpsValid, 1);

    f.app.settings.mapType = GetParam().mapType;
    ASSERT_EQ(f.load(CatalogueList::Event, {abroad}), LoadResult::Loaded);
    EXPECT_EQ(f.positions.positions.back().gpsValid != 0, GetParam().positionValid);
    // The sample drive in Seoul stays valid with every map.
    ASSERT_EQ(f.load(CatalogueList::Event, {test::kThreeChannelEvent}), LoadResult::Loaded);
    EXPECT_EQ(f.positions.positions.back().gpsValid, 1);
}

INSTANTIATE_TEST_SUITE_P(MapTypes, MapArea,
                         testing::Values(AreaCase{"World", 1, true}, AreaCase{"Korea2", 2, false},
                                         AreaCase{"Korea3", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl
