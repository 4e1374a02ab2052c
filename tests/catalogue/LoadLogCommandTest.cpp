// drivlook-cli load-log: the log flow run as a user would, with its failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CardFixture.h"
#include "cli/RunCli.h"

namespace dl {
namespace {

using nlohmann::json;

// One load-log run: the --log rows, the expected exit code, a piece of the stderr line on failure,
// and the number of logs loaded on success.
struct LoadLogCase {
    const char* name;
    const char* rows;
    int exitCode;
    const char* error;  // a line of stderr; "" for none
    size_t logs;
};

class LoadLogCommand : public testing::TestWithParam<LoadLogCase> {
  protected:
    LoadLogCommand() {
        test::setTimeZone("KST-9");
        // The card must hold the two logs that rows 0 and 1 name; ADD_FAILURE marks the test
        // failed without stopping construction.
        if (!test::writeTwoLogCard(root)) ADD_FAILURE();
    }
    test::TempDir dir;
    std::string root = dir.file("card");
};

TEST_P(LoadLogCommand, LoadsOrSaysWhy) {
    const LoadLogCase& c = GetParam();
    const test::CliResult result =
        test::runCli("TZ=KST-9", {"load-log", root, "--log", c.rows, "--json"});
    ASSERT_EQ(result.exitCode, c.exitCode) << result.err;
    // On failure only stderr is checked; stdout is not parsed.
    if (c.exitCode != 0) {
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        return;
    }
    const json document = json::parse(result.out);
    EXPECT_EQ(document["logs"].size(), c.logs);
    EXPECT_EQ(document["entries"].size(), c.logs);
    // Both loading cases start with row 0, so the span begins at row 0's time whether one log or
    // two are loaded.
    EXPECT_EQ(document["span"]["first"], "2012.05.01 10:20:30");
    ASSERT_EQ(document["previews"].size(), 3u);
    for (const json& preview : document["previews"])
        for (const json& file : preview["files"]) {
            // Each preview file must overlap the span: it ends no earlier than the span starts and
            // starts no later than the span ends.
            EXPECT_GE(file["lastMs"].get<int64_t>(), document["span"]["firstMs"].get<int64_t>());
            EXPECT_LE(file["firstMs"].get<int64_t>(), document["span"]["lastMs"].get<int64_t>());
        }
}

// Rows must be given in time order, so 1,0 is refused with exit 1; a row past the list is refused
// with exit 1 as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadLogCommand,
    testing::Values(LoadLogCase{"OneLog", "0", 0, "", 1},
                    LoadLogCase{"TwoInOrder", "0,1", 0, "", 2},
                    LoadLogCase{"ReverseOrder", "1,0", 1,
                                "Selected files are not time order. Please select again.", 0},
                    LoadLogCase{"NoSuchRow", "7", 1, "no log row 7", 0}),
    [](const testing::TestParamInfo<LoadLogCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
