// drivlook-cli timeline: the rows of the planted card are what its writer put there (each
// camera's files, the sound, the GPS fix and its drop-out, the rear camera that stops),
// and damaged files show as recovered or damaged without stopping the command.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "PlantedCard.h"
#include "cli/RunCli.h"
#include "platform/FileSearch.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using nlohmann::json;

// Runs the CLI timeline with JSON output under the card's TZ and config home. A failed run records
// a failure and yields a null json.
json timelineJson(const test::PlantedCard& card) {
    test::CliResult result = test::runCli(card.cliEnv(), {"timeline", card.root(), "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.exitCode == 0 ? json::parse(result.out) : json();
}

// Finds a row by its row name. When no row has that name, it records a failure and returns a
// static null json, so callers can keep indexing the result.
const json& rowNamed(const json& document, const std::string& name) {
    for (const json& row : document["rows"])
        if (row["row"] == name) return row;
    static const json none;
    ADD_FAILURE() << "no row " << name;
    return none;
}

// An inclusive stretch of play milliseconds with a kind. The defaulted == and PrintTo let gtest
// compare vectors of them and print them on failure.
struct Stretch {
    int64_t beginMs, endMs;
    std::string kind;
    friend bool operator==(const Stretch&, const Stretch&) = default;
};

void PrintTo(const Stretch& s, std::ostream* out) {
    *out << "{" << s.beginMs << ", " << s.endMs << ", " << s.kind << "}";
}

// Passing withKind as false leaves the kind empty, for gap lists.
std::vector<Stretch> stretchesOf(const json& list, bool withKind = true) {
    std::vector<Stretch> out;
    for (const json& item : list)
        out.push_back({item["beginMs"], item["endMs"], withKind ? item["kind"] : ""});
    return out;
}

// What the writer put on a camera: one stretch per file, from its first to its last frame.
std::vector<Stretch> plannedCamera(const test::PlantedCard& card, int channel) {
    std::vector<Stretch> out;
    for (const samplecard::PlannedRecording& r : card.plan().recordings) {
        if (std::find(r.channels.begin(), r.channels.end(), channel) == r.channels.end()) continue;
        auto stopped = r.secondsByChannel.find(channel);
        // secondsByChannel overrides the duration for a camera that stopped early.
        int seconds = stopped == r.secondsByChannel.end() ? r.durationSeconds : stopped->second;
        int64_t start = samplecard::localMillisOf(r.start);
        int frames = seconds * test::PlantedCard::kFramesPerSecond;
        // The stretch ends at the last frame: 20 s at 10 fps is 200 frames, ending at start + 199
        // * 100 = start + 19900 ms. The stopped rear camera of recording 3 ends at start + 7900.
        out.push_back({start, start + (frames - 1) * 1000 / test::PlantedCard::kFramesPerSecond,
                       r.event ? "event" : "normal"});
    }
    return out;
}

// The sound: each recording's blocks, the last one lasting its 100 ms.
std::vector<Stretch> plannedSound(const test::PlantedCard& card) {
    std::vector<Stretch> out;
    for (const samplecard::PlannedRecording& r : card.plan().recordings) {
        int64_t start = samplecard::localMillisOf(r.start);
        // A 20 s recording's sound ends at start + 20000 ms, 100 ms after the camera's last frame.
        out.push_back({start, start + r.durationSeconds * 1000, r.event ? "event" : "normal"});
    }
    return out;
}

class TimelineCommand : public testing::Test {
  protected:
    test::PlantedCard card;
};

TEST_F(TimelineCommand, RowsAreWhatTheWriterPutThere) {
    json document = timelineJson(card);
    // The range runs from the start to +100 s, the end of both event 5 (+90 s plus 10 s) and the
    // log.
    EXPECT_EQ(document["range"]["beginMs"], card.at(0));
    EXPECT_EQ(document["range"]["endMs"], card.at(100));
    const char* cameras[] = {"front", "interior", "rear"};
    for (int channel = 0; channel < 3; ++channel) {
        const json& row = rowNamed(document, cameras[channel]);
        EXPECT_EQ(stretchesOf(row["segments"]), plannedCamera(card, channel)) << cameras[channel];
        for (const json& segment : row["segments"])
            EXPECT_EQ(segment["state"], "good");
    }
    EXPECT_EQ(stretchesOf(rowNamed(document, "sound")["segments"]), plannedSound(card));
    const samplecard::DriveMoment& dropout = card.gpsDropout();
    // The GPS row splits at the drop-out: a fix up to the millisecond before it, lost for its 8000
    // ms, then a fix again up to card.at(99.999), the last millisecond before the range end.
    EXPECT_EQ(
        stretchesOf(rowNamed(document, "gps")["segments"]),
        (std::vector<Stretch>{{card.at(0), dropout.startMs - 1, "fix"},
                              {dropout.startMs, dropout.startMs + dropout.durationMs - 1, "lost"},
                              {dropout.startMs + dropout.durationMs, card.at(99.999), "fix"}}));
}

TEST_F(TimelineCommand, GapsShowWhereNothingWasRecordedAndWhereTheRearCameraStopped) {
    json document = timelineJson(card);
    auto gaps = [&](const char* row) {
        return stretchesOf(rowNamed(document, row)["gaps"], false);
    };
    // No recording lies between recording 4's last frame at +79.9 s and event 5 at +90 s.
    EXPECT_EQ(gaps("front"), (std::vector<Stretch>{{card.at(79.9), card.at(90), ""}}));
    EXPECT_EQ(gaps("interior"), gaps("front"));
    // Stopped eight seconds into recording 3, never back.
    EXPECT_EQ(gaps("rear"), (std::vector<Stretch>{{card.at(47.9), card.at(100), ""}}));
    // The sound's gap starts at +80 s because its stretches end at start + duration.
    EXPECT_EQ(gaps("sound"), (std::vector<Stretch>{{card.at(80), card.at(90), ""}}));
    // The log's 100 s covers the whole range, so GPS has no gap.
    EXPECT_TRUE(gaps("gps").empty());
}

struct Damage {
    const char* name;
    // Damages the front camera's file of recording 1 (data path given).
    std::function<void(const std::string& data, const std::string& index)> apply;
    const char* state;
};

class TimelineOfDamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(TimelineOfDamagedFile, ShowsHowItCouldBeRead) {
    test::PlantedCard card;
    // The title is built from entry number 1 and recording 1's start, naming the front camera's
    // data and index files.
    std::string title = samplecard::entryTitle(1, card.plan().recordings[0].start);
    std::string data = card.root() + "/ch1/normal/" + title + ".vdd";
    std::string index = card.root() + "/ch1/normal/" + title + ".vdx";
    GetParam().apply(data, index);
    json document = timelineJson(card);
    const json& first = rowNamed(document, "front")["segments"][0];
    EXPECT_EQ(first["path"], data);
    EXPECT_EQ(first["state"], GetParam().state);
    EXPECT_EQ(first["beginMs"], card.at(0));
    // A damaged file keeps only its start, so its segment ends where it begins.
    if (std::string(GetParam().state) == "damaged") EXPECT_EQ(first["endMs"], card.at(0));
    // The other files are untouched.
    EXPECT_EQ(rowNamed(document, "front")["segments"].size(), 5u);
    EXPECT_EQ(rowNamed(document, "front")["segments"][1]["state"], "good");
}

void writeBytes(const std::string& path, const std::string& bytes) {
    test::writeFile(path, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TimelineOfDamagedFile,
    testing::Values(Damage{"IndexTrailerBroken",
                           [](const std::string&, const std::string& index) {
                               std::string bytes = test::readFile(index);
                               // Flips bits of the byte 26 bytes from the end of the index.
                               bytes[bytes.size() - 26] ^= 0x55;
                               writeBytes(index, bytes);
                           },
                           "recovered"},
                    Damage{"IndexMissing",
                           [](const std::string&, const std::string& index) {
                               std::filesystem::remove(index);
                           },
                           "recovered"},
                    Damage{"IndexShort",
                           [](const std::string&, const std::string& index) {
                               std::filesystem::resize_file(index, 10);
                           },
                           "recovered"},
                    Damage{"ZeroFilledWithoutIndex",
                           [](const std::string& data, const std::string& index) {
                               std::filesystem::remove(index);
                               // The data file keeps its size but holds only zero bytes.
                               writeBytes(data, std::string(size_t(fileSize(data)), '\0'));
                           },
                           "damaged"},
                    Damage{"GarbageWithoutIndex",
                           [](const std::string& data, const std::string& index) {
                               std::filesystem::remove(index);
                               std::string garbage(70000, '\0');
                               for (size_t i = 0; i < garbage.size(); ++i)
                                   garbage[i] = char((i * 7919 + 13) % 251);
                               writeBytes(data, garbage);
                           },
                           "damaged"},
                    Damage{"EmptyWithoutIndex",
                           [](const std::string& data, const std::string& index) {
                               std::filesystem::remove(index);
                               std::filesystem::resize_file(data, 0);
                           },
                           "damaged"}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(TimelineCommand, GarbageLogLeavesTheGpsRowToTheCameras) {
    // The log is replaced by 4000 '$' characters.
    test::writeFile(card.root() + "/log/0001,2012.05.01.10.20.30.log", std::string(4000, '$'));
    json document = timelineJson(card);
    const json& gps = rowNamed(document, "gps")["segments"];
    ASSERT_FALSE(gps.empty());
    // The cameras' frames still tell the drop-out, and nothing covers 80-90 s any more.
    bool lostAtDropout = false;
    for (const json& segment : gps)
        if (segment["kind"] == "lost" && segment["beginMs"] == card.gpsDropout().startMs)
            lostAtDropout = true;
    EXPECT_TRUE(lostAtDropout) << gps.dump(2);
    // Without the log only the cameras give GPS, so the 80-90 s pause with no camera running
    // becomes the single gap.
    EXPECT_EQ(rowNamed(document, "gps")["gaps"].size(), 1u);
}

}  // namespace
}  // namespace dl
