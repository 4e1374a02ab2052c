// "drivlook-cli load" as a user runs it: what each loaded drive gathered, per channel and
// for the sound, over sample cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

using nlohmann::json;
using samplecard::makeLocalTime;
using samplecard::PlannedRecording;

// The files a track is expected to take: where from, and the start of each path.
struct Taken {
    // The label every file of the track must carry in its from field: chosen, companion, group, or
    // the folder it was gathered from; empty when no file is expected.
    std::string from;
    // Path prefixes below the card in sorted order, one per expected file; the trailing comma
    // keeps 0001 from matching 0011.
    std::vector<std::string> paths;
};

struct LoadCase {
    std::string name;
    bool craftedCard;    // else the default sample card
    std::string list;    // "event" or "normal"
    std::string chosen;  // the start of the chosen row's path below the card
    std::string keyChannel;
    std::map<std::string, Taken> tracks;  // ch1, ch2, ch3, audio
    // Both offsets are milliseconds from the start time in the chosen file's name; a 10 s event
    // gives 0 and 9900.
    int64_t beginOffsetMs;                // begin and end from the start of the chosen recording
    int64_t endOffsetMs;
};

// Channel indexes start at 0, so {0, 1} plans ch1 and ch2; audio adds a sound file to the same
// recording.
PlannedRecording recording(bool event, int number, const SYSTEMTIME& start, int seconds,
                           std::vector<int> channels, bool audio) {
    PlannedRecording planned;
    planned.event = event;
    planned.entryNumber = number;
    planned.start = start;
    planned.durationSeconds = seconds;
    planned.channels = std::move(channels);
    planned.audio = audio;
    return planned;
}

// A card of the two cases the default card lacks: an event on channel 1 only inside a
// normal recording of channels 1 and 2 without sound of its own, and a normal group whose
// rear camera recorded only its first file.
samplecard::CardPlan craftedPlan() {
    // Normal 1 runs from 12:01:00 to 12:01:20 on ch1 and ch2 with sound, and event 2 covers
    // 12:01:05 to 12:01:15 on ch1 alone, without sound, inside it.
    const SYSTEMTIME t = makeLocalTime(2012, 5, 1, 12, 1, 0);
    samplecard::CardPlan plan;
    plan.recordings.push_back(recording(false, 1, t, 20, {0, 1}, true));
    plan.recordings.push_back(
        recording(true, 2, makeLocalTime(2012, 5, 1, 12, 1, 5), 10, {0}, false));
    // Normals 11, 12 and 13 follow each other every 20 s from 12:20:00; only 11 has channel index
    // 2, so ch3 exists for the first file of the group alone.
    plan.recordings.push_back(
        recording(false, 11, makeLocalTime(2012, 5, 1, 12, 20, 0), 20, {0, 1, 2}, true));
    plan.recordings.push_back(
        recording(false, 12, makeLocalTime(2012, 5, 1, 12, 20, 20), 20, {0, 1}, true));
    plan.recordings.push_back(
        recording(false, 13, makeLocalTime(2012, 5, 1, 12, 20, 40), 20, {0, 1}, true));
    return plan;
}

class LoadCommand : public testing::TestWithParam<LoadCase> {
  protected:
    // Both cards are built for every case under UTC, so that makeLocalTime and the CLI's own
    // TZ=UTC agree; a crafted card that cannot be written throws, which fails the test.
    LoadCommand() {
        test::setTimeZone("UTC");
        samplecard::makeSampleCard(defaultCard.path());
        if (!samplecard::writeCard(craftedCard.path(), craftedPlan(), {}))
            throw std::runtime_error("cannot write the crafted card");
    }
    static test::CliResult run(std::vector<std::string> arguments) {
        return test::runCli("TZ=UTC", arguments);
    }
    // The row of the list whose path (below the card) starts with chosen.
    static int rowOf(const std::string& card, const std::string& list, const std::string& chosen) {
        // Scan rows hold full paths, hence the card prefix in the match; the row index found is
        // what load takes after --event or --normal.
        const test::CliResult scan = run({"scan", card, "--json"});
        const json rows = json::parse(scan.out)["lists"][list];
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row]["path"].get<std::string>().rfind(card + "/" + chosen, 0) == 0)
                return int(row);
        ADD_FAILURE() << "no " << list << " row " << chosen;
        return -1;
    }
    // Sorted so the comparison does not depend on the order load lists a track's files.
    static std::vector<std::string> sortedPaths(const json& files) {
        std::vector<std::string> paths;
        for (const json& file : files)
            paths.push_back(file["path"]);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    test::TempDir defaultCard, craftedCard;
};

TEST_P(LoadCommand, ShowsTheFilesEachTrackTookAndWhereFrom) {
    const LoadCase& c = GetParam();
    const std::string card = c.craftedCard ? craftedCard.path() : defaultCard.path();
    const int row = rowOf(card, c.list, c.chosen);
    const test::CliResult result =
        run({"load", card, "--" + c.list, std::to_string(row), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A successful load writes nothing to stderr.
    EXPECT_EQ(result.err, "");
    const json document = json::parse(result.out);
    // One row was asked for, so exactly one drive is expected.
    ASSERT_EQ(document["drives"].size(), 1u);
    const json& drive = document["drives"][0];
    EXPECT_EQ(drive["row"], row);
    // Unlike the scan rows, the drive's path is expected relative to the card, so the chosen
    // prefix must match at position 0.
    EXPECT_EQ(drive["path"].get<std::string>().rfind(c.chosen, 0), 0u) << drive.dump();
    EXPECT_EQ(drive["keyChannel"], c.keyChannel);
    EXPECT_EQ(drive["codingMode"], 2);

    // The begin and end follow from the chosen file's name and the plan.
    const std::string title = std::filesystem::path(drive["path"].get<std::string>()).stem();
    int number, y, mo, d, h, mi, s;
    // The stem holds the entry number and local start time: "0004,2012.05.01.10.21.40" gives 4,
    // 2012, 5, 1, 10, 21 and 40, seven fields.
    ASSERT_EQ(std::sscanf(title.c_str(), "%d,%d.%d.%d.%d.%d.%d", &number, &y, &mo, &d, &h, &mi, &s),
              7);
    // beginMs and endMs must equal the local milliseconds of that start plus the case's offsets.
    const int64_t startMs = samplecard::localMillisOf(makeLocalTime(y, mo, d, h, mi, s));
    EXPECT_EQ(drive["beginMs"], startMs + c.beginOffsetMs);
    EXPECT_EQ(drive["endMs"], startMs + c.endOffsetMs);
    char beginText[32];
    // The text form adds the offset's whole seconds to the seconds field and prints its remainder
    // as milliseconds: offset 0 prints the name's own second followed by .000.
    std::snprintf(beginText, sizeof beginText, "%04d.%02d.%02d %02d:%02d:%02d.%03d", y, mo, d, h,
                  mi, s + int(c.beginOffsetMs / 1000), int(c.beginOffsetMs % 1000));
    EXPECT_EQ(drive["begin"], beginText);

    for (const char* track : {"ch1", "ch2", "ch3", "audio"}) {
        // at() makes a case that lacks one of the four tracks throw instead of passing unchecked.
        const Taken& expected = c.tracks.at(track);
        const json& files = drive[track];
        const std::vector<std::string> paths = sortedPaths(files);
        ASSERT_EQ(paths.size(), expected.paths.size()) << track << " " << files.dump();
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(paths[i].rfind(expected.paths[i], 0), 0u) << track << " " << paths[i];
        // Every file of a track must carry the same from label; for kNone there are no files, so
        // nothing is checked.
        for (const json& file : files)
            EXPECT_EQ(file["from"], expected.from) << track;
    }
}

const Taken kNone{"", {}};

// In the marker case, an event-list row whose file is ch1/normal/0006 gathers every track from the
// 0005 normals, spanning 15 s before 0006's start to 5 s after; the group case spans three 20 s
// files, 0 to 59900 ms, with ch3 taking only 0011.
INSTANTIATE_TEST_SUITE_P(
    Cards, LoadCommand,
    testing::Values(
        LoadCase{"EventOnAllChannelsTakesItsCompanions",
                 false,
                 "event",
                 "ch1/event/0004,",
                 "ch1",
                 {{"ch1", {"chosen", {"ch1/event/0004,"}}},
                  {"ch2", {"companion", {"ch2/event/0004,"}}},
                  {"ch3", {"companion", {"ch3/event/0004,"}}},
                  {"audio", {"companion", {"audio/event/0004,"}}}},
                 0,
                 9900},
        LoadCase{"EventOnOneChannelGathersTheOthersByItsSpan",
                 true,
                 "event",
                 "ch1/event/0002,",
                 "ch1",
                 {{"ch1", {"chosen", {"ch1/event/0002,"}}},
                  {"ch2", {"ch2/normal", {"ch2/normal/0001,"}}},
                  {"ch3", kNone},
                  {"audio", {"audio/normal", {"audio/normal/0001,"}}}},
                 0,
                 9900},
        LoadCase{"MarkerGathersEveryChannelFromTheNormalFolders",
                 false,
                 "event",
                 "ch1/normal/0006,",
                 "ch1",
                 {{"ch1", {"ch1/normal", {"ch1/normal/0005,"}}},
                  {"ch2", {"ch2/normal", {"ch2/normal/0005,"}}},
                  {"ch3", {"ch3/normal", {"ch3/normal/0005,"}}},
                  {"audio", {"audio/normal", {"audio/normal/0005,"}}}},
                 -15000,
                 5000},
        LoadCase{
            "NormalGroupWithTheRearCameraMissingForPartOfIt",
            true,
            "normal",
            "ch1/normal/0011,",
            "ch1",
            {{"ch1", {"group", {"ch1/normal/0011,", "ch1/normal/0012,", "ch1/normal/0013,"}}},
             {"ch2", {"ch2/normal", {"ch2/normal/0011,", "ch2/normal/0012,", "ch2/normal/0013,"}}},
             {"ch3", {"ch3/normal", {"ch3/normal/0011,"}}},
             {"audio",
              {"audio/normal",
               {"audio/normal/0011,", "audio/normal/0012,", "audio/normal/0013,"}}}},
            0,
            59900}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// Uses the default sample card alone, under UTC like the parametrised cases.
class LoadCommandFailures : public testing::Test {
  protected:
    LoadCommandFailures() {
        test::setTimeZone("UTC");
        samplecard::makeSampleCard(card.path());
    }
    test::TempDir card;
};

TEST_F(LoadCommandFailures, DamagedEventIsOneLineAndNothingLoaded) {
    // The event's index and data file are zero-filled: listed, but nothing in them loads.
    const test::CliResult scan = test::runCli("TZ=UTC", {"scan", card.path(), "--json"});
    const json rows = json::parse(scan.out)["lists"]["event"];
    int row = -1;
    std::string dataFile;
    // Finds the event row of ch1/event/0004 and keeps its data file's full path.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]["path"].get<std::string>().find("ch1/event/0004,") != std::string::npos)
            row = int(i), dataFile = rows[i]["path"];
    ASSERT_GE(row, 0);
    // The .vdd and its .vdx index are overwritten with zeros of their own sizes, so the row is
    // still listed but nothing in it loads.
    for (const std::string& file :
         {dataFile, std::filesystem::path(dataFile).replace_extension(".vdx").string()})
        test::writeFile(file, std::string(std::filesystem::file_size(file), '\0'));

    const test::CliResult result =
        test::runCli("TZ=UTC", {"load", card.path(), "--event", std::to_string(row), "--json"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The failure is a single stderr line, with nothing at all on stdout.
    EXPECT_EQ(result.err, "drivlook-cli: Event Loading Error\n");
}

TEST_F(LoadCommandFailures, TextOutputNamesEveryTrack) {
    // --event takes a comma-separated list of rows, so 0,1 loads two drives.
    const test::CliResult result = test::runCli("TZ=UTC", {"load", card.path(), "--event", "0,1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Nine lines per row, so two rows give 18 newlines.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2 * 9) << result.out;
    // Each row has a header line, a key line with its coding mode, and tab-separated lines for the
    // other tracks and the sound.
    for (const char* line :
         {"row 0:", "row 1:", "\n  key\tch1\tcoding mode ", "\n  ch2\t", "\n  audio\t"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
}

}  // namespace
}  // namespace dl
