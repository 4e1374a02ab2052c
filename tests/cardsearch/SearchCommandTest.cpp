// drivlook-cli search: the planted moments of a sample card are found at their times, once
// each, and nothing else; the hits saved as CSV read back through GDAL's CSV reader; the
// cache beside the viewer's settings serves a second search and never a changed file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "GdalCsv.h"
#include "PlantedCard.h"
#include "cli/RunCli.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using nlohmann::json;

// Runs the CLI search on the planted card with JSON output, under the card's TZ and config home.
// On a non-zero exit it records a failure and returns a null json instead of parsing the output.
json searchJson(const test::PlantedCard& card, std::vector<std::string> criteria) {
    std::vector<std::string> arguments = {"search", card.root(), "--json"};
    arguments.insert(arguments.end(), criteria.begin(), criteria.end());
    test::CliResult result = test::runCli(card.cliEnv(), arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.exitCode == 0 ? json::parse(result.out) : json();
}

// Formats a play time as the search output's local time text, e.g. 2012.05.01 10:20:30 for the
// card's start.
std::string textOf(int64_t timeMs) {
    SYSTEMTIME t = samplecard::localTimeAt(timeMs);
    char text[64];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// One planted moment and the single hit that a search with these criteria should return for it.
struct PlantedHit {
    const char* name;
    std::vector<std::string> criteria;
    const char* kind;
    int moment;    // index of the planted moment
    double value;  // expected value (g, km/h, seconds)
    double tolerance;
    double spanSeconds;  // the stretch, from its first to its last second
    int entryNumber;     // the normal recording that covers it
};

class SearchFindsPlantedMoment : public testing::TestWithParam<PlantedHit> {
  protected:
    // One card serves the whole suite because these searches only read it; it is created before
    // the first test and deleted after the last.
    static void SetUpTestSuite() { card_ = new test::PlantedCard; }
    static void TearDownTestSuite() { delete card_; }
    static test::PlantedCard* card_;
};
test::PlantedCard* SearchFindsPlantedMoment::card_ = nullptr;

TEST_P(SearchFindsPlantedMoment, OnceAtItsTime) {
    const PlantedHit& c = GetParam();
    // moment indexes PlantedCard's list, in the order braking, speeding, left signal, GPS
    // drop-out.
    const samplecard::DriveMoment& moment = card_->moments().list[size_t(c.moment)];
    json document = searchJson(*card_, c.criteria);
    ASSERT_EQ(document["hits"].size(), 1u) << document.dump(2);
    const json& hit = document["hits"][0];
    EXPECT_EQ(hit["kind"], c.kind);
    EXPECT_EQ(hit["timeMs"].get<int64_t>(), moment.peakMs());
    EXPECT_EQ(hit["time"], textOf(moment.peakMs()));
    EXPECT_NEAR(hit["value"].get<double>(), c.value, c.tolerance);
    const json& span = hit["span"];
    EXPECT_LE(span["beginMs"].get<int64_t>(), moment.peakMs());
    EXPECT_GE(span["endMs"].get<int64_t>(), moment.peakMs());
    // The span counts both ends: endMs + 1 - beginMs, so a 6 s stretch over 0..5999 ms gives 6.0,
    // with 0.6 s allowed either way.
    EXPECT_NEAR((span["endMs"].get<int64_t>() + 1 - span["beginMs"].get<int64_t>()) / 1000.0,
                c.spanSeconds, 0.6);
    EXPECT_EQ(hit["entry"]["kind"], "normal");
    EXPECT_EQ(hit["entry"]["number"], c.entryNumber);
    EXPECT_NE(hit["entry"]["path"].get<std::string>().find("/ch1/normal/"), std::string::npos);
    // Placed on the sample drive's loop through Seoul (the GPS where it was last known).
    EXPECT_NEAR(hit["place"]["latitude"].get<double>(), 37.5665, 0.05);
    EXPECT_NEAR(hit["place"]["longitude"].get<double>(), 126.978, 0.05);
}

// Each moment falls inside the named normal recording, e.g. the signal at +45 s inside recording
// 3, which runs from +40 s. Braking is held to 0.05 g and the rest to 0.1.
INSTANTIATE_TEST_SUITE_P(
    Moments, SearchFindsPlantedMoment,
    testing::Values(PlantedHit{"Braking", {"--accel", "0.5"}, "accel", 0, -0.8, 0.05, 2, 1},
                    PlantedHit{"Speeding", {"--speed-over", "80"}, "speed", 1, 95, 0.1, 6, 2},
                    PlantedHit{"LeftSignal", {"--signal", "left"}, "left", 2, 4, 0.1, 4, 3},
                    PlantedHit{"GpsLost", {"--gps-lost"}, "gps-lost", 3, 8, 0.1, 8, 4}),
    [](const testing::TestParamInfo<PlantedHit>& info) { return info.param.name; });

class SearchCommand : public testing::Test {
  protected:
    test::PlantedCard card;
};

// Right, brake and emergency signals are asked for but none are planted, because the card's
// signals are quiet. Only the four planted moments come back, sorted by time, which is their order
// in the moment list.
TEST_F(SearchCommand, AllCriteriaTogetherListEveryMomentInTimeOrderAndNothingElse) {
    json document =
        searchJson(card, {"--accel", "0.5", "--speed-over", "80", "--signal", "left", "--signal",
                          "right", "--signal", "brake", "--signal", "emergency", "--gps-lost"});
    std::vector<std::string> kinds;
    std::vector<int64_t> times;
    for (const json& hit : document["hits"]) {
        kinds.push_back(hit["kind"]);
        times.push_back(hit["timeMs"]);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"accel", "speed", "left", "gps-lost"}));
    std::vector<int64_t> planted;
    for (const samplecard::DriveMoment& moment : card.moments().list)
        planted.push_back(moment.peakMs());
    EXPECT_EQ(times, planted);
}

TEST_F(SearchCommand, ThresholdsAboveThePlantedValuesFindNothing) {
    json document = searchJson(card, {"--accel", "0.9", "--speed-over", "96"});
    EXPECT_TRUE(document["hits"].empty()) << document.dump(2);
}

TEST_F(SearchCommand, HitsSavedAsCsvReadBackAsTheyWereListed) {
    // A comma in the file name and in every path: the fields must be quoted.
    std::string csv = card.configHome() + "/hits, saved.csv";
    std::filesystem::create_directories(card.configHome());
    json document =
        searchJson(card, {"--accel", "0.5", "--signal", "left", "--gps-lost", "--csv", csv});
    // Rows must match the JSON hits one for one and in order, with No counting from 1.
    std::vector<std::map<std::string, std::string>> rows = test::csvRowsByGdal(csv);
    ASSERT_EQ(rows.size(), document["hits"].size());
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const json& hit = document["hits"][i];
        EXPECT_EQ(rows[i]["No"], std::to_string(i + 1));
        EXPECT_EQ(rows[i]["Time"], hit["time"]);
        EXPECT_EQ(rows[i]["TimeMs"], std::to_string(hit["timeMs"].get<int64_t>()));
        EXPECT_EQ(rows[i]["Kind"], hit["kind"]);
        EXPECT_DOUBLE_EQ(std::stod(rows[i]["Value"]), hit["value"].get<double>());
        EXPECT_EQ(rows[i]["Path"], hit["entry"]["path"]);
        EXPECT_EQ(rows[i]["Entry"], "normal");
    }
    // Braking is the first hit, in g along x; the GPS drop-out is the third, in seconds.
    EXPECT_EQ(rows[0]["Unit"], "g");
    EXPECT_EQ(rows[0]["Axis"], "x");
    EXPECT_EQ(rows[2]["Unit"], "s");
}

// Returns only the read statistics of a speeding search.
json readStats(const test::PlantedCard& card) {
    return searchJson(card, {"--speed-over", "80"})["read"];
}

TEST_F(SearchCommand, SecondSearchComesFromTheCacheUntilAFileChanges) {
    json first = readStats(card);
    int files = first["files"];
    // 13 camera files come from 3 recordings with three cameras plus 2 with two; the 5 sound files
    // are one per recording.
    EXPECT_EQ(files, 13 + 5 + 1);  // camera files, sound files, the log
    EXPECT_EQ(first["fromCache"], 0);
    EXPECT_TRUE(first["cacheSaved"]);

    json second = readStats(card);
    EXPECT_EQ(second["files"], files);
    EXPECT_EQ(second["fromCache"], files);
    // Nothing new was read, so the cache is not saved again.
    EXPECT_FALSE(second["cacheSaved"]);

    // A log written again (a newer time of change) is read again; the rest still comes from
    // the cache.
    std::string log = test::readFile(card.root() + "/log/0001,2012.05.01.10.20.30.log");
    test::writeFile(card.root() + "/log/0001,2012.05.01.10.20.30.log", log + "\r\n");
    json third = readStats(card);
    // Only the rewritten log is read from the card again.
    EXPECT_EQ(third["fromCache"], files - 1);
    EXPECT_TRUE(third["cacheSaved"]);
}

TEST_F(SearchCommand, RemovedFilesTakeTheirMomentsWithThem) {
    // Confirms the moment is found before the files holding it are removed.
    ASSERT_EQ(searchJson(card, {"--speed-over", "80"})["hits"].size(), 1u);
    // Recording 2 (every camera and its sound) and the log held the speeding.
    for (const char* folder : {"ch1/normal", "ch2/normal", "ch3/normal", "audio/normal"})
        for (const auto& entry : std::filesystem::directory_iterator(card.root() + "/" + folder))
            if (entry.path().filename().string().rfind("0002,", 0) == 0)
                std::filesystem::remove(entry.path());
    // The log folder is emptied but kept, so the card still has its log folder.
    std::filesystem::remove_all(card.root() + "/log");
    std::filesystem::create_directories(card.root() + "/log");
    json document = searchJson(card, {"--speed-over", "80"});
    EXPECT_TRUE(document["hits"].empty()) << document.dump(2);
    // Every file that remains still matches its cache entry, so removing files needs no rereading.
    EXPECT_EQ(document["read"]["fromCache"], document["read"]["files"]);
}

TEST_F(SearchCommand, DamagedCacheIsReadAgainFromTheCard) {
    json first = searchJson(card, {"--accel", "0.5", "--gps-lost"});
    std::string cacheFile = first["read"]["cacheFile"];
    // Four broken caches: empty, a 12-byte fragment, 5000 bytes of 0xff, and the first 300 bytes
    // of the real cache. Each must be discarded as a whole, giving the same hits with nothing
    // taken from the cache.
    for (const std::string& garbage :
         {std::string(), std::string("DLTELEM\n\x01\0\0\0", 12), std::string(5000, '\xff'),
          test::readFile(cacheFile).substr(0, 300)}) {
        test::writeFile(cacheFile, garbage);
        json again = searchJson(card, {"--accel", "0.5", "--gps-lost"});
        EXPECT_EQ(again["read"]["fromCache"], 0);
        EXPECT_EQ(again["hits"], first["hits"]);
    }
}

// A search command line that must fail, with its exit code and a piece of the text expected on
// stderr.
struct BadSearch {
    const char* name;
    std::vector<std::string> arguments;  // after "search"
    int exitCode;
    const char* error;
};

class SearchRefuses : public testing::TestWithParam<BadSearch> {};

TEST_P(SearchRefuses, WithAClearMessage) {
    const BadSearch& c = GetParam();
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("notacard/ch1"));
    std::vector<std::string> arguments = {"search"};
    for (const std::string& argument : c.arguments)
        arguments.push_back(argument == "NOTACARD" ? dir.file("notacard") : argument);
    test::CliResult result = test::runCli("XDG_CONFIG_HOME=" + dir.file("config"), arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
}

// Argument errors exit with 2; a folder that is missing or is not a card exits with 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SearchRefuses,
    testing::Values(
        BadSearch{"NoCriterion", {"NOTACARD"}, 2, "--accel, --speed-over, --signal or --gps-lost"},
        BadSearch{"UnknownSignal", {"NOTACARD", "--signal", "horn"}, 2, "horn"},
        BadSearch{"NegativeG", {"NOTACARD", "--accel", "-1"}, 2, "--accel"},
        BadSearch{"NotACard", {"NOTACARD", "--gps-lost"}, 1, "Invalid drive recorder folder."},
        BadSearch{"NoFolder", {"/nonexistent/card", "--gps-lost"}, 1, "no such folder"}),
    [](const testing::TestParamInfo<BadSearch>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
