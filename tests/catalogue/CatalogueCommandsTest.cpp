// drivlook-cli scan, check and delete-recordings, run as a user would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CardFixture.h"
#include "cli/RunCli.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

using nlohmann::json;

class CatalogueCommands : public ::testing::Test {
  protected:
    CatalogueCommands() { test::setTimeZone("KST-9"); }
    test::CliResult cli(const std::vector<std::string>& arguments) {
        return test::runCli("TZ=KST-9", arguments);
    }
    test::SampleCard card;
};

TEST_F(CatalogueCommands, ScanJsonHasTheListsAsShown) {
    std::string tiny = card.folder("memo/0099,2012.05.01.10.00.00.jpg");
    test::writeFile(tiny, "tiny");
    test::CliResult result = cli({"scan", card.root(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    json document = json::parse(result.out);
    EXPECT_EQ(document["card"], card.root());
    EXPECT_EQ(document["valid"], true);
    EXPECT_EQ(document["messages"], json::array());
    EXPECT_EQ(document["deleted"], json::array({tiny}));
    EXPECT_EQ(
        document["setIni"],
        json({{"CARPULSETYPE", -1}, {"USECHANNEL1", 1}, {"USECHANNEL2", 1}, {"USECHANNEL3", 1}}));
    const json& lists = document["lists"];
    EXPECT_EQ(lists["event"][2],
              json({{"no", "6"},
                    {"time", "2012.05.01 10:30:40"},
                    {"type", "G-Sensor"},
                    {"path", card.folder("ch1/normal/0006,2012.05.01.10.30.40.edx")}}));
    EXPECT_EQ(lists["memo"][0]["audio"], "5 Sec");
    EXPECT_EQ(lists["normal"][0]["files"][0],
              card.folder("ch1/normal/0001,2012.05.01.10.20.30.vdd"));
    ASSERT_EQ(lists["log"].size(), 1u);
    EXPECT_EQ(lists["log"][0]["path"], card.folder("log/0001,2012.05.01.10.20.30.log"));
    // The log runs from 10:20:30 to 11:00:20: 39 min 51 s, rounded.
    EXPECT_EQ(lists["log"][0]["duration"], "40 Min");
}

TEST_F(CatalogueCommands, ScanOfAnotherFolderIsInvalid) {
    card.removeFolder("memo");
    test::CliResult result = cli({"scan", card.root(), "--json"});
    EXPECT_EQ(result.exitCode, 1);
    json document = json::parse(result.out);
    EXPECT_EQ(document["valid"], false);
    EXPECT_EQ(document["messages"], json::array({"Invalid drive recorder folder."}));
}

TEST_F(CatalogueCommands, CheckReportsStageAndDeletions) {
    std::string tiny = card.folder("ch2/event/0098,2012.05.01.10.00.00.vdx");
    test::writeFile(tiny, "tiny");
    test::CliResult result = cli({"check", card.root(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    json document = json::parse(result.out);
    EXPECT_EQ(document["crashFound"], false);
    EXPECT_EQ(document["stage"], 7);
    EXPECT_EQ(document["deleted"], json::array({tiny}));
}

TEST_F(CatalogueCommands, DeleteRecordingsNeedsYes) {
    test::CliResult refused = cli({"delete-recordings", card.root()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(findEntries(card.folder("ch1/event"), "*").empty());
    test::CliResult result = cli({"delete-recordings", card.root(), "--yes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(findEntries(card.folder("ch1/event"), "*").empty());
    EXPECT_TRUE(isRegularFile(card.folder("config/set.ini")));
}

}  // namespace
}  // namespace dl
