// The tracks file: what it keeps (read back as written) and every fault refused with its place.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "redact/RedactionPlan.h"
#include "redact/TracksFile.h"

namespace dl {
namespace {

// Two tracks, cameras 1 and 3 as the file numbers them. The first has keys 2.5 s apart and no end.
// The second has one ellipse key and an end.
constexpr const char* kGood = R"({"tracks": [
  {"camera": 1, "follow": true, "shape": "box",
   "keys": [{"time": "2010.05.03 12:03:07.000", "x": 40, "y": 290, "w": 96, "h": 28},
            {"time": "2010.05.03 12:03:09.500", "x": 300, "y": 300, "w": 90, "h": 26}]},
  {"camera": 3, "follow": false, "shape": "ellipse",
   "keys": [{"time": "2010.05.03 12:03:08.250", "x": 0, "y": 0, "w": 80, "h": 80}],
   "end": "2010.05.03 12:03:10.000"}]})";

class TracksFileTest : public testing::Test {
  protected:
    // Every time in the file is read and formatted in the process time zone. The round-trip checks
    // below compare text, so reading and writing must agree under this zone.
    void SetUp() override { test::setTimeZone("UTC-9"); }
};

TEST_F(TracksFileTest, KeepsEveryTrackAndReadsBackWhatItWrote) {
    RedactTracks tracks;
    std::string error;
    ASSERT_TRUE(parseTracksText(kGood, tracks, error)) << error;
    ASSERT_EQ(tracks.tracks.size(), 2u);
    const RedactTrack& first = tracks.tracks[0];
    // Cameras are numbered from 1 in the file and from 0 in memory, so camera 1 becomes 0 and
    // camera 3 becomes 2.
    EXPECT_EQ(first.camera, 0);
    EXPECT_TRUE(first.follow);
    EXPECT_EQ(first.shape, RedactShape::Box);
    ASSERT_EQ(first.keys.size(), 2u);
    // 12:03:09.500 minus 12:03:07.000 gives 2500 ms, whatever the zone.
    EXPECT_EQ(first.keys[1].timeMs - first.keys[0].timeMs, 2500);
    EXPECT_EQ(first.keys[1].box, (RedactBox{300, 300, 90, 26}));
    // With no "end" in the file, the track has no end time.
    EXPECT_FALSE(first.endMs);
    const RedactTrack& second = tracks.tracks[1];
    EXPECT_EQ(second.camera, 2);
    EXPECT_EQ(second.shape, RedactShape::Ellipse);
    ASSERT_TRUE(second.endMs);
    // Formatting under the same zone gives back the file's own text.
    EXPECT_EQ(redactTimeText(*second.endMs), "2010.05.03 12:03:10.000");
    EXPECT_EQ(redactTimeText(first.keys[0].timeMs), "2010.05.03 12:03:07.000");

    test::TempDir folder;
    std::string path = folder.file("tracks.json");
    // Writing and reading back again must give the same text, so nothing kept is lost or changed
    // by the file.
    ASSERT_TRUE(writeTracksFile(path, tracks, error)) << error;
    RedactTracks again;
    ASSERT_TRUE(readTracksFile(path, again, error)) << error;
    EXPECT_EQ(tracksText(again), tracksText(tracks));
    EXPECT_EQ(again.tracks[1].keys[0].timeMs, second.keys[0].timeMs);
}

struct BadFile {
    const char* name;
    std::string text;
    const char* error;  // a part of the message
};

class TracksFileFaults : public testing::TestWithParam<BadFile> {};

TEST_P(TracksFileFaults, AreRefusedWithTheirPlace) {
    // This parameterised suite has no fixture, so it sets the zone itself for the time cases.
    test::setTimeZone("UTC-9");
    RedactTracks tracks;
    // One track is put in before the parse, so a refused file can be seen to leave the output
    // untouched.
    tracks.tracks.resize(1);
    std::string error;
    EXPECT_FALSE(parseTracksText(GetParam().text, tracks, error));
    // Only a part of the message is checked: the field's place and, where given, the rule it
    // broke.
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(tracks.tracks.size(), 1u) << "a refused file changes nothing";
}

std::string oneTrack(const std::string& track) {
    return R"({"tracks": [)" + track + "]}";
}
// `more` goes after the keys list inside the track object, for example `, "end": ...`.
std::string withKey(const std::string& key, const std::string& more = "") {
    return oneTrack(R"({"camera": 1, "follow": true, "shape": "box", "keys": [)" + key + "]" +
                    more + "}");
}
// A valid key, reused wherever only the surrounding track is at fault.
const std::string kKey = R"({"time": "2010.05.03 12:03:07.000", "x": 1, "y": 2, "w": 3, "h": 4})";

// Each row breaks one rule. Some examples: withKey("") gives an empty keys list. 99999999999 is
// too large for a whole-number field. 2010.02.30 has the right form but is no real date. The
// second key at 12:03:06.000 comes before the first at 07.000. An end at 06.999 is one millisecond
// before the only key.
INSTANTIATE_TEST_SUITE_P(
    Faults, TracksFileFaults,
    testing::Values(
        BadFile{"NotJson", "{\"tracks\": [", "not a JSON document"},
        BadFile{"NoTracks", "{}", "\"tracks\" is missing"},
        BadFile{"TracksNotAList", R"({"tracks": 3})", "tracks: must be a list"},
        BadFile{
            "CameraFour",
            oneTrack(R"({"camera": 4, "follow": true, "shape": "box", "keys": [)" + kKey + "]}"),
            "tracks[0].camera: must be 1, 2 or 3"},
        BadFile{
            "FollowText",
            oneTrack(R"({"camera": 1, "follow": "yes", "shape": "box", "keys": [)" + kKey + "]}"),
            "tracks[0].follow: must be true or false"},
        BadFile{
            "ShapeStar",
            oneTrack(R"({"camera": 1, "follow": true, "shape": "star", "keys": [)" + kKey + "]}"),
            "tracks[0].shape"},
        BadFile{"NoKeys", withKey(""), "tracks[0].keys: must be a list of keys"},
        BadFile{"ZeroWidth",
                withKey(R"({"time": "2010.05.03 12:03:07.000", "x": 1, "y": 2, "w": 0, "h": 4})"),
                "tracks[0].keys[0].w: must be a whole number from 1"},
        BadFile{"NegativeX",
                withKey(R"({"time": "2010.05.03 12:03:07.000", "x": -1, "y": 2, "w": 3, "h": 4})"),
                "tracks[0].keys[0].x"},
        BadFile{"FractionalY",
                withKey(R"({"time": "2010.05.03 12:03:07.000", "x": 1, "y": 2.5, "w": 3, "h": 4})"),
                "tracks[0].keys[0].y: must be a whole number"},
        BadFile{
            "HugeHeight",
            withKey(
                R"({"time": "2010.05.03 12:03:07.000", "x": 1, "y": 2, "w": 3, "h": 99999999999})"),
            "tracks[0].keys[0].h"},
        BadFile{"MissingHeight",
                withKey(R"({"time": "2010.05.03 12:03:07.000", "x": 1, "y": 2, "w": 3})"),
                "tracks[0].keys[0]: \"h\" is missing"},
        BadFile{"TimeWithoutMilliseconds",
                withKey(R"({"time": "2010.05.03 12:03:07", "x": 1, "y": 2, "w": 3, "h": 4})"),
                "tracks[0].keys[0].time"},
        BadFile{"February30",
                withKey(R"({"time": "2010.02.30 12:03:07.000", "x": 1, "y": 2, "w": 3, "h": 4})"),
                "is not a time"},
        BadFile{"KeysOutOfOrder",
                withKey(kKey + "," +
                        R"({"time": "2010.05.03 12:03:06.000", "x": 1, "y": 2, "w": 3, "h": 4})"),
                "tracks[0].keys[1].time: must come after the key before it"},
        BadFile{"EndBeforeLastKey", withKey(kKey, R"(, "end": "2010.05.03 12:03:06.999")"),
                "tracks[0].end: must not come before the last key"}),
    [](const testing::TestParamInfo<BadFile>& info) { return info.param.name; });

TEST_F(TracksFileTest, AMissingOrUnreadableFileNamesItself) {
    RedactTracks tracks;
    std::string error;
    EXPECT_FALSE(readTracksFile("/nonexistent/tracks.json", tracks, error));
    // The message is the path followed by the fault, word for word.
    EXPECT_EQ(error, "/nonexistent/tracks.json: no such file");
    test::TempDir folder;
    test::writeFile(folder.file("t.json"), "[]");
    EXPECT_FALSE(readTracksFile(folder.file("t.json"), tracks, error));
    // "[]" is valid JSON but not an object, and the place given is the whole file.
    EXPECT_NE(error.find(folder.file("t.json") + ": the file: must be an object"),
              std::string::npos)
        << error;
}

struct MovedCase {
    int64_t atMs;
    std::optional<RedactBox> box;
};

// A moved region goes in a straight line between keys, from the first key to the last;
// with one key it stays for ever, and an end cuts it.
TEST_F(TracksFileTest, MovedRegionsGoInStraightLinesFromKeyToKey) {
    // Keys at 1000, 2000 and 4000 ms, with no following, so only movedBoxAt places the region. The
    // last two keys hold the same box.
    RedactTrack track{
        0,
        false,
        RedactShape::Box,
        {{1000, {0, 0, 10, 10}}, {2000, {100, 50, 20, 10}}, {4000, {100, 50, 20, 10}}},
        {}};
    // At 1500 ms the box is halfway from the first key to the second. x goes 0→100 and becomes 50,
    // y goes 0→50 and becomes 25, w goes 10→20 and becomes 15, and h stays 10. Before the first
    // key, and after the last one when there is no end, there is no box.
    for (const MovedCase& c : std::vector<MovedCase>{{999, std::nullopt},
                                                     {1000, RedactBox{0, 0, 10, 10}},
                                                     {1500, RedactBox{50, 25, 15, 10}},
                                                     {2000, RedactBox{100, 50, 20, 10}},
                                                     {3000, RedactBox{100, 50, 20, 10}},
                                                     {4000, RedactBox{100, 50, 20, 10}},
                                                     {4001, std::nullopt}})
        EXPECT_EQ(movedBoxAt(track, c.atMs), c.box) << c.atMs;
    RedactTrack single{0, false, RedactShape::Box, {{3000, {5, 5, 10, 10}}}, {}};
    // With a single key, the box holds at any later time.
    EXPECT_EQ(movedBoxAt(single, 999999), (RedactBox{5, 5, 10, 10}));
    single.endMs = 5000;
    EXPECT_TRUE(movedBoxAt(single, 4999));
    // The end is exclusive: 4999 still has the box, but 5000 does not.
    EXPECT_FALSE(movedBoxAt(single, 5000));
    track.endMs = 6000;
    // An end after the last key extends the last box up to end minus 1.
    EXPECT_EQ(movedBoxAt(track, 5999), (RedactBox{100, 50, 20, 10}));

    RedactionPlan plan(RedactTracks{{track, single}});
    // At 1500 ms only `track` has begun, since `single` starts at 3000.
    EXPECT_EQ(plan.regionsAt(0, 1500).size(), 1u);
    EXPECT_EQ(plan.regionsAt(0, 3500).size(), 2u);
    EXPECT_TRUE(plan.regionsAt(1, 3500).empty());
    std::vector<RedactionSummary> summary = plan.summary(0, 10000);
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].fromMs, 1000);
    // The stretch runs from the earliest key, 1000, to the latest end minus 1. For `track` that is
    // 6000 − 1 = 5999; `single` stops at 4999.
    EXPECT_EQ(summary[0].toMs, 5999);
    EXPECT_EQ(summary[0].tracks, 2);
    // The mask 2|4 does not have bit 1. Both tracks are on camera 0, so nothing is summarised.
    EXPECT_TRUE(plan.summary(0, 10000, 2 | 4).empty()) << "only the cameras asked for";
}

}  // namespace
}  // namespace dl
