// Every export names the card files it was made from with their SHA-256: read back with
// the reader each kind of file has (exiftool, ffprobe, xmllint, pdfinfo/pdftotext), checked
// by sha256sum -c on the card, and by drivlook-cli verify, which also finds a changed byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "ExternalTools.h"
#include "Mpeg4Card.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

// Stem shared by the card's event files; pairOf appends the index and data suffixes to it.
constexpr const char* kEvent = "0004,2010.05.03.12.03.07";

// A card with a 3 s event on the front and rear cameras with sound, and a minute of log.
struct SourcesCard {
    // card holds the sample card, out receives the exports and config serves as XDG_CONFIG_HOME
    // for every CLI run.
    test::TempDir card, out, config;
    // POSIX TZ "UTC-9" means nine hours east of UTC; the constructor sets the same zone in this
    // process, so the test and the CLI read the card's times alike.
    std::string env = "XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9";
    // Full path of the card's log file, substituted for the LOG token in a case's arguments.
    std::string log;

    SourcesCard() {
        test::setTimeZone("UTC-9");
        EXPECT_TRUE(test::writeEventAndLogCard(card.path()));
        // Takes the first .log path found under the card's log folder.
        log = findEntries(card.file("log"), "*.log").front();
        // A vendor whose viewer prints logs.
        test::writeFile(config.file("Tarsilon/KLT-S/rovududo.ini"), "[GUI]\nVender=2\n");
    }
    // Every invocation gets the build's program folder ahead of the case's own arguments.
    test::CliResult cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR});
        return test::runCli(env, arguments);
    }
};

// The "<sha256>  <path>" lines after the heading in a reader's output.
std::vector<std::string> listedLines(const std::string& text) {
    // Collects only the lines directly after the heading, stopping at the first line that doesn't
    // match; with no heading the result is empty, so the comparison with the expected sources
    // fails.
    std::vector<std::string> lines;
    size_t at = text.find("Sources (SHA-256):");
    if (at == std::string::npos) return lines;
    // sha256sum's text form: 64 lowercase hex digits, two blanks, then a path that starts with a
    // non-blank.
    std::regex line("^[0-9a-f]{64}  \\S.*$");
    std::stringstream rest(text.substr(at));
    std::string row;
    // The stream starts at the heading, so this first read consumes the heading row itself.
    std::getline(rest, row);
    while (std::getline(rest, row) && std::regex_match(row, line))
        lines.push_back(row);
    return lines;
}

// Strips the 64-digit digest and the two blanks (offset 66) and sorts, so the export may list its
// sources in any order.
std::vector<std::string> pathsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> paths;
    for (const std::string& line : lines)
        paths.push_back(line.substr(66));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// For example, pairOf("ch1/event", ".vdx", ".vdd") gives "ch1/event/0004,2010.05.03.12.03.07.vdx"
// and the matching ".vdd" path.
std::vector<std::string> pairOf(const std::string& folder, const char* index, const char* data) {
    return {folder + "/" + kEvent + index, folder + "/" + kEvent + data};
}

// One export kind: the command that writes it, the file it writes and the card-relative sources it
// must name.
struct SourcesCase {
    const char* name;
    std::vector<std::string> arguments;  // CARD, LOG and OUT stand for the fixture's paths
    const char* file;                    // the exported file's name (a pattern) in OUT
    const char* reader;                  // shell command printing the sources; $0 is the file
    std::vector<std::string> sources;    // below the card, sorted
};

// Sorted like pathsOf's output; the last source in this order is the one the test later changes.
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    return all;
}

class ExportSources : public testing::TestWithParam<SourcesCase> {};

TEST_P(ExportSources, NameEveryCardFileWithItsDigestAndVerifyAgainstTheCard) {
    const SourcesCase& c = GetParam();
    SourcesCard card;
    std::vector<std::string> arguments;
    // Each token is replaced at its first occurrence, so "OUT/trip.mp4" becomes the out folder
    // followed by "/trip.mp4".
    for (std::string value : c.arguments) {
        for (auto [token, path] : {std::pair<std::string, std::string>{"CARD", card.card.path()},
                                   {"LOG", card.log},
                                   {"OUT", card.out.path()}})
            if (size_t at = value.find(token); at != std::string::npos)
                value.replace(at, token.size(), path);
        arguments.push_back(value);
    }
    test::CliResult exported = card.cli(arguments);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The pattern must match exactly one written file; a second match would leave the file under
    // test ambiguous.
    std::vector<std::string> written = findEntries(card.out.path(), c.file);
    ASSERT_EQ(written.size(), 1u) << c.file;
    std::string file = written.front();

    // The file path is passed as sh's $0, which the reader commands quote as "$0".
    test::CommandResult read =
        test::runCommand("sh -c " + test::shellQuote(c.reader) + " " + test::shellQuote(file));
    ASSERT_EQ(read.exitCode, 0) << read.err;
    std::vector<std::string> lines = listedLines(read.out);
    EXPECT_EQ(pathsOf(lines), c.sources) << read.out;

    // The listed digests are the card files' own.
    std::ofstream(card.card.file("listed.sha256")) << [&lines] {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }();
    test::CommandResult check = test::runCommand("cd " + test::shellQuote(card.card.path()) +
                                                 " && sha256sum -c listed.sha256");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

    // verify recomputes each named source under the card and reports how many matched.
    test::CliResult verified = card.cli({"verify", file, card.card.path()});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(verified.out, "verified " + std::to_string(c.sources.size()) + " sources\n");

    // One changed byte in the last source is found.
    std::string changed = card.card.file(c.sources.back());
    std::string bytes = test::readFile(changed);
    // Flips the lowest bit of the middle byte (byte 500 of a 1000-byte file), keeping the file's
    // size.
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << bytes;
    // For Mp4's six sources the report must list the changed one and count 5 verified, with exit
    // code 1.
    test::CliResult found = card.cli({"verify", file, card.card.path(), "--json"});
    EXPECT_EQ(found.exitCode, 1);
    nlohmann::json report = nlohmann::json::parse(found.out);
    EXPECT_EQ(report["changed"], nlohmann::json::array({c.sources.back()}));
    EXPECT_EQ(report["verified"], int(c.sources.size()) - 1);
    EXPECT_FALSE(report["intact"].get<bool>());
}

// Front camera (ch1) and rear camera (ch3) video, plus sound, each as an index and data pair.
const std::vector<std::string> kFront = pairOf("ch1/event", ".vdx", ".vdd");
const std::vector<std::string> kRear = pairOf("ch3/event", ".vdx", ".vdd");
const std::vector<std::string> kAudio = pairOf("audio/event", ".adx", ".add");

// The log's path below the card.
std::vector<std::string> logSource() {
    return {"log/0001,2010.05.03.12.03.07.log"};
}

// Source counts follow the chosen cameras: --cameras 3 names only the rear pair, 1 the front pair
// with sound, and Mp4 all six files. The PrintedFooter reader trims the page text and collapses
// the blanks after each digest to two, so listedLines' pattern matches the printed lines.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExportSources,
    testing::Values(
        SourcesCase{"JpegStill",
                    {"stills", "CARD", "--event", "0", "--cameras", "3", "--from",
                     "2010.05.03 12:03:08", "--seconds", "1", "--fps", "1", "--out", "OUT"},
                    "*_rear.jpg",
                    "exiftool -a -b -Comment \"$0\"",
                    joined({kRear})},
        SourcesCase{"Avi",
                    {"export-avi", "CARD", "--event", "0", "--cameras", "1", "--out", "OUT",
                     "--name", "trip"},
                    "trip_cam1.avi",
                    "ffprobe -v error -show_entries format_tags=comment -of "
                    "default=noprint_wrappers=1:nokey=1 \"$0\"",
                    joined({kFront, kAudio})},
        SourcesCase{"Mp4",
                    {"export-mp4", "CARD", "--event", "0", "--out", "OUT/trip.mp4"},
                    "trip.mp4",
                    "ffprobe -v error -show_entries format_tags=comment -of "
                    "default=noprint_wrappers=1:nokey=1 \"$0\"",
                    joined({kFront, kRear, kAudio})},
        SourcesCase{"Kml",
                    {"export-kml", "LOG", "--out", "OUT/route.kml"},
                    "route.kml",
                    "xmllint --xpath \"string(//*[local-name()='Document']/"
                    "*[local-name()='description'])\" \"$0\"",
                    logSource()},
        SourcesCase{"Gpx",
                    {"export-gpx", "LOG", "--out", "OUT/route.gpx"},
                    "route.gpx",
                    "xmllint --xpath \"string(/*[local-name()='gpx']/*[local-name()='metadata']/"
                    "*[local-name()='desc'])\" \"$0\"",
                    logSource()},
        SourcesCase{"PdfMetadata",
                    {"print", "CARD", "--event", "0", "--pdf", "OUT/sheets.pdf"},
                    "sheets.pdf",
                    "pdfinfo -meta \"$0\"",
                    joined({kFront, kRear})},
        SourcesCase{"PrintedFooter",
                    {"print", "CARD", "--log", "0", "--pdf", "OUT/report.pdf"},
                    "report.pdf",
                    "pdftotext -layout -f 1 -l 1 \"$0\" - | "
                    "sed -E 's/^ +//; s/ +$//; s/^([0-9a-f]{64}) +/\\1  /'",
                    logSource()}),
    [](const testing::TestParamInfo<SourcesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
