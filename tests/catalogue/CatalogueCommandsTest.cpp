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
    // Sets this process's time zone so that card times built here are read as the same local times
    // the expected strings show.
    CatalogueCommands() { test::setTimeZone("KST-9"); }
    test::CliResult cli(const std::vector<std::string>& arguments) {
        // The child process gets the same zone through its environment, so the times it prints
        // match those built in the test.
        return test::runCli("TZ=KST-9", arguments);
    }
    // gtest builds a new fixture for each test, so every test gets a fresh card that it can change
    // freely.
    test::SampleCard card;
};

TEST_F(CatalogueCommands, ScanJsonHasTheListsAsShown) {
    // A 4-byte memo under entry 99; the scan is expected to delete it and report it under
    // "deleted".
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
    // Without memo the tree is rejected, yet the command still prints JSON, with exit code 1 and
    // the message.
    card.removeFolder("memo");
    test::CliResult result = cli({"scan", card.root(), "--json"});
    EXPECT_EQ(result.exitCode, 1);
    json document = json::parse(result.out);
    EXPECT_EQ(document["valid"], false);
    EXPECT_EQ(document["messages"], json::array({"Invalid drive recorder folder."}));
}

TEST_F(CatalogueCommands, CheckReportsStageAndDeletions) {
    // A 4-byte channel-2 index file; the check reports it as deleted, next to a stage of 7 and no
    // crash.
    std::string tiny = card.folder("ch2/event/0098,2012.05.01.10.00.00.vdx");
    test::writeFile(tiny, "tiny");
    test::CliResult result = cli({"check", card.root(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    json document = json::parse(result.out);
    EXPECT_EQ(document["crashFound"], false);
    EXPECT_EQ(document["stage"], 7);
    EXPECT_EQ(document["deleted"], json::array({tiny}));
}

// A recording cut short by a power cut, seen by the scan and by the crashed-file check: deleted
// as the recorder does, or left and listed when the card is kept as evidence (the command's
// --keep-damaged, the viewer's setting, or a backup manifest in the folder).
struct DamagedCase {
    const char* name;
    const char* command;  // "scan" or "check"
    bool keepFlag;        // --keep-damaged
    bool keepSetting;     // the viewer's "Leave damaged files on the card"
    bool backup;          // the folder is a backup with its manifest
    // The expected outcome: true when the command removes the cut recording, false when it keeps
    // it and lists it as damaged.
    bool deleted;
};

// Lets gtest show the case name instead of raw bytes in failure output.
void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFilesCommand : public CatalogueCommands,
                            public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFilesCommand, DeletesOrListsTheCutRecording) {
    const DamagedCase& c = GetParam();
    test::TempDir config, backup;
    // Points the config home at an empty temporary folder, so the only viewer setting is the one
    // this test may write.
    std::string env = "TZ=KST-9 XDG_CONFIG_HOME=" + config.path();
    std::string root = card.root();
    if (c.backup) {
        // With a backup, the tree is copied to its own folder first, and every later change and
        // command targets that copy.
        ASSERT_EQ(test::runCli(env, {"backup", root, "--all", "--out", backup.path()}).exitCode, 0);
        root = backup.path();
    }
    if (c.keepSetting)  // the viewer's settings file, as its settings dialog writes it
        test::writeFile(config.file("Tarsilon/KLT-S/rovududo.ini"),
                        "[SYSTEM]\nKeepDamagedFiles=1\n");
    std::string cut = root + "/ch1/event/0007,2012.05.01.10.35.30.vdd";
    std::string index = root + "/ch1/event/0007,2012.05.01.10.35.30.vdx";
    // Four bytes is enough to make the event recording count as cut; truncateTo takes any path, so
    // this works on a backup too.
    card.truncateTo(cut, 4);
    std::vector<std::string> arguments = {c.command, root};
    if (c.keepFlag) arguments.push_back("--keep-damaged");
    test::CliResult listed = test::runCli(env, arguments);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The plain output has one line per file, "deleted" or "damaged", then a tab and the full
    // path.
    EXPECT_NE(listed.out.find((c.deleted ? "deleted\t" : "damaged\t") + cut + "\n"),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(isRegularFile(cut), !c.deleted);
    // The index survives unless the recording was deleted by scan; a deleting check leaves the
    // index behind.
    EXPECT_EQ(isRegularFile(index), !c.deleted || std::string(c.command) == "check")
        << "a deleted recording takes its index along; a kept one keeps it";
    // Opened again, the JSON names it the same way, and the list never offers it.
    arguments.push_back("--json");
    // A second run, now with JSON: after a delete there is nothing left to delete, and a kept file
    // is named again as damaged.
    json document = json::parse(test::runCli(env, arguments).out);
    if (c.deleted) {
        EXPECT_EQ(document["deleted"], json::array()) << "already gone";
    } else {
        EXPECT_EQ(document["damaged"], json::array({cut}));
        EXPECT_EQ(document["deleted"], json::array());
    }
    // Whatever the policy, the cut recording never shows up as an event row.
    for (const json& row : document["lists"]["event"])
        EXPECT_NE(row["path"], cut);
}

// The third argument names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Policies, DamagedFilesCommand,
    ::testing::Values(DamagedCase{"ScanDeletes", "scan", false, false, false, true},
                      DamagedCase{"ScanKeepsWhenAsked", "scan", true, false, false, false},
                      DamagedCase{"ScanKeepsForTheSetting", "scan", false, true, false, false},
                      DamagedCase{"ScanNeverChangesABackup", "scan", false, false, true, false},
                      DamagedCase{"CheckDeletes", "check", false, false, false, true},
                      DamagedCase{"CheckKeepsWhenAsked", "check", true, false, false, false},
                      DamagedCase{"CheckNeverChangesABackup", "check", false, false, true, false}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(CatalogueCommands, DeleteRecordingsNeedsYes) {
    // Without --yes the command exits with 1 and leaves the event files in place.
    test::CliResult refused = cli({"delete-recordings", card.root()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(findEntries(card.folder("ch1/event"), "*").empty());
    test::CliResult result = cli({"delete-recordings", card.root(), "--yes"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(findEntries(card.folder("ch1/event"), "*").empty());
    // Only recordings go: the settings file in config survives.
    EXPECT_TRUE(isRegularFile(card.folder("config/set.ini")));
}

}  // namespace
}  // namespace dl
