// drivlook-cli's contract for what goes wrong: exit 2 for bad arguments, exit 1 for a
// failure the user caused, either with exactly one line on stderr and no result on stdout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// One command line that must fail: its arguments with placeholders filled in by Fixtures::expand,
// the expected exit code, and a piece of the single stderr line.
struct BadRun {
    std::string name;
    std::vector<std::string> arguments;  // {card}, {damaged}, {text}, {plain} are replaced
    int exitCode;
    std::string error;  // part of the one line on stderr
};

// A sample card, a copy whose first event (row 0) has a zero-filled index and data file, a
// text file and a folder that is no card.
struct Fixtures {
    Fixtures() {
        // The UTC zone matches the TZ=UTC given to every run.
        test::setTimeZone("UTC");
        samplecard::makeSampleCard(root.file("card"));
        samplecard::makeSampleCard(root.file("damaged"));
        // Only row 0's index and data file are zeroed, keeping their sizes, so the card still
        // lists the event but cannot load it.
        for (const char* extension : {".vdd", ".vdx"}) {
            const std::string file =
                root.file(std::string("damaged/ch1/event/0004,2012.05.01.10.21.40") + extension);
            // file_size is read before writeFile replaces the file, so the zeros match the old
            // length.
            test::writeFile(file, std::string(std::filesystem::file_size(file), '\0'));
        }
        test::writeFile(root.file("text.txt"), "not a recording\n");
        std::filesystem::create_directories(root.file("plain"));
    }
    std::string expand(std::string argument) const {
        // Only a placeholder at the start of an argument is replaced, so {plain}/pack keeps its
        // /pack. text maps to text.txt and the other names to folders of the same name.
        for (const std::string name : {"card", "damaged", "text", "plain"}) {
            const std::string token = "{" + name + "}";
            if (argument.rfind(token, 0) == 0)
                argument.replace(0, token.size(), root.file(name == "text" ? "text.txt" : name));
        }
        return argument;
    }
    test::TempDir root;
};

class ArgumentContract : public testing::TestWithParam<BadRun> {
  protected:
    // The fixtures are built once before the first case and released after the last, so every case
    // shares the same cards and files.
    static void SetUpTestSuite() { fixtures = std::make_unique<Fixtures>(); }
    static void TearDownTestSuite() { fixtures.reset(); }
    static std::unique_ptr<Fixtures> fixtures;
};
std::unique_ptr<Fixtures> ArgumentContract::fixtures;

// Expands the placeholders, runs the command with TZ=UTC, then checks the exit code, stderr and
// stdout.
TEST_P(ArgumentContract, OneLineOnStderrAndNoResult) {
    const BadRun& c = GetParam();
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
        arguments.push_back(fixtures->expand(argument));
    const test::CliResult result = test::runCli("TZ=UTC", arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    // Exactly one newline means exactly one stderr line, which must start with the program's
    // prefix.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("drivlook-cli: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    // No case may print any result on stdout.
    EXPECT_EQ(result.out, "");
}

// A valid time that lies before every recording, used by the cases that must fail on a time
// outside the loaded recording.
const std::string kBefore = "2012.05.01 09:00:00";  // before everything on the card

// Exit 2 cases reject the arguments themselves: a negative, zero or non-number value, a date such
// as 30 February, or a missing row or subcommand. Exit 1 cases are well-formed but fail on what
// they point at, such as a row past a list of three events, a damaged event, or a folder that is
// no card. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentContract,
    testing::Values(
        // Bad arguments: exit 2.
        BadRun{"NegativeSeconds",
               {"play", "{card}", "--event", "0", "--seconds", "-5"},
               2,
               "--seconds"},
        BadRun{
            "NanSeconds", {"play", "{card}", "--event", "0", "--seconds", "nan"}, 2, "--seconds"},
        BadRun{"ZeroCount",
               {"play", "{card}", "--event", "0", "--step", "next", "--count", "0"},
               2,
               "a count is a whole number of 1 or more, not 0"},
        BadRun{"NegativeRow",
               {"play", "{card}", "--event", "-1"},
               2,
               "a row is a whole number of 0 or more, not -1"},
        BadRun{"NegativeRowInAList", {"load", "{card}", "--normal", "0,-2"}, 2, "--normal"},
        BadRun{"NoTime",
               {"play", "{card}", "--event", "0", "--from", "yesterday"},
               2,
               "a time is \"YYYY.MM.DD hh:mm:ss\", not yesterday"},
        BadRun{"NoSuchDay",
               {"stills", "{card}", "--event", "0", "--from", "2012.02.30 10:00:00", "--out",
                "{plain}"},
               2,
               "--from"},
        BadRun{"ZeroStillSeconds",
               {"stills", "{card}", "--event", "0", "--seconds", "0", "--out", "{plain}"},
               2,
               "--seconds"},
        BadRun{"NoRowChosen", {"load", "{card}"}, 2, "--event or --normal"},
        BadRun{"NoSubcommand", {}, 2, "subcommand"},
        // Failures the user caused: exit 1.
        BadRun{"RowPastTheList",
               {"play", "{card}", "--event", "9"},
               1,
               "no event row 9: the list has 3 rows"},
        BadRun{"LogRowPastTheList",
               {"load-log", "{card}", "--log", "1"},
               1,
               "no log row 1: the list has 1 row"},
        BadRun{"StartBeforeTheEntry",
               {"play", "{card}", "--event", "0", "--from", kBefore},
               1,
               "lies outside the loaded recording"},
        BadRun{"StillsBeforeTheRecording",
               {"stills", "{card}", "--event", "0", "--from", kBefore, "--out", "{plain}"},
               1,
               "No picture was saved"},
        BadRun{"CurrentStillsBeforeTheRecording",
               {"stills", "{card}", "--event", "0", "--current", "--from", kBefore, "--out",
                "{plain}"},
               1,
               "lies outside the loaded recording"},
        BadRun{"AviEndBeforeTheRecording",
               {"export-avi", "{card}", "--event", "0", "--to", kBefore, "--out", "{plain}"},
               1,
               "AVI Error."},
        BadRun{
            "PackBeforeTheRecording",
            {"evidence-pack", "{card}", "--event", "0", "--from", kBefore, "--out", "{plain}/pack"},
            1,
            "lies outside the loaded recording"},
        BadRun{"PackOfADamagedEvent",
               {"evidence-pack", "{damaged}", "--event", "0", "--out", "{plain}/pack"},
               1,
               "Event Loading Error"},
        BadRun{"PackOverAFolderThatHoldsFiles",
               {"evidence-pack", "{card}", "--event", "0", "--out", "{card}"},
               1,
               "already exists"},
        BadRun{"VerifyOfAFolderWithoutList", {"verify", "{plain}"}, 1, "no SHA256SUMS"},
        BadRun{"DamagedEvent", {"play", "{damaged}", "--event", "0"}, 1, "Event Loading Error"},
        BadRun{"DamagedEventLoad", {"load", "{damaged}", "--event", "0"}, 1, "Event Loading Error"},
        BadRun{"NotACard", {"play", "{plain}", "--event", "0"}, 1, "not a recorder card"},
        BadRun{"ScanOfAMissingFolder", {"scan", "{plain}/missing"}, 1, "no such folder"},
        BadRun{"ScanOfAFile", {"scan", "{text}"}, 1, "not a folder"},
        BadRun{"ScanOfAnotherFolder", {"scan", "{plain}"}, 1, "not a recorder card"},
        BadRun{"IndexOfATextFile", {"index", "{text}"}, 1, "no frames in"},
        BadRun{"IndexOfAMissingFile", {"index", "{plain}/0001.vdx"}, 1, "no such file"},
        BadRun{"LogOfAFolder", {"log", "{plain}"}, 1, "not a file"}),
    [](const testing::TestParamInfo<BadRun>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
