// drivlook-cli print: frame sheets and the log report as PDF, read back with poppler's
// tools (page count, texts, page renders).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "CliEventCard.h"
#include "ExternalTools.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

// Every print from this card writes the same sheets.pdf in the output folder. The first event is
// printed unless another row is given.
struct PrintCard : test::CliEventCard {
    std::string pdf = out.file("sheets.pdf");

    test::CliResult print(std::vector<std::string> arguments,
                          std::vector<std::string> row = {"--event", "0"}) {
        // The --pdf option goes before the caller's own arguments.
        arguments.insert(arguments.begin(), {"--pdf", pdf});
        return run("print", arguments, row);
    }
};

// Page renders go into DRIVLOOK_SCREENSHOT_DIR too when it is set (the documentation's
// screenshots are made this way).
void keepRender(const std::string& png, const char* name) {
    // Without the variable, no copy is made.
    const char* folder = std::getenv("DRIVLOOK_SCREENSHOT_DIR");
    if (folder) test::writeFile(std::string(folder) + "/" + name, test::readFile(png));
}

// The page count a layout should give, and the page number printed on its last page.
struct SheetCase {
    const char* layout;
    int pages;
    const char* lastPageNumber;
};

class PrintFrameSheets : public testing::TestWithParam<SheetCase> {};

// Two moments on two cameras make four pictures. 1x1 prints one per page, so 4 pages; 2x2 prints
// all four on one page.
TEST_P(PrintFrameSheets, FourPicturesOnPagesOfTheLayout) {
    PrintCard card;
    test::CliResult result = card.print(
        {"--layout", GetParam().layout, "--frames", "2010.05.03 12:03:07,2010.05.03 12:03:09",
         "--title", "Drive to the coast", "--comment", "Front and rear", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["message"], "Print OK");
    EXPECT_EQ(test::pdfPageCount(card.pdf), GetParam().pages);
    std::string text = test::pdfText(card.pdf);
    // A 3 s event at 15 fps has 45 frames. 12:03:09 is 2 s after the 12:03:07 start, so 2 × 15 + 1
    // gives frame 31.
    for (const char* expected :
         {"Drive to the coast", "Front and rear", "File Name",
          // Both cameras' files are named alike: each sheet says whose picture it is.
          "Front", ": ch1/event/0004,2010.05.03.12.03.07.vdd", "Rear",
          ": ch3/event/0004,2010.05.03.12.03.07.vdd", "Frame No.", ": 1/45", ": 31/45",
          "Rec Time (Recorder)", ": 2010.05.03(Mon)  12:03:09", "Acceleration", "Car Signal",
          GetParam().lastPageNumber})
        EXPECT_NE(text.find(test::withoutBlanks(expected)), std::string::npos) << expected;
    // The PDF's metadata title is read back with pdfinfo.
    EXPECT_NE(test::runCommand("pdfinfo " + test::shellQuote(card.pdf))
                  .out.find("Title:           Event 4, 2010.05.03 12:03:07\n"),
              std::string::npos)
        << "the document's title names the entry";
    std::string png = card.out.file("page1.png");
    ASSERT_TRUE(test::renderPdfPage(card.pdf, 1, 60, png));
    // A render over 10000 bytes is taken to mean pictures were drawn, not only text.
    EXPECT_GT(test::readFile(png).size(), 10000u) << "pictures are drawn";
    // Only the one-page 2x2 render is kept as a screenshot.
    if (GetParam().pages == 1) keepRender(png, "print-2x2-frame-sheet.png");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintFrameSheets,
                         testing::Values(SheetCase{"1x1", 4, "- 4 / 4 -"},
                                         SheetCase{"2x2", 1, "- 1 / 1 -"}));

// Whatever the vendor kind, as the window and the manual promise.
TEST(PrintLogReport, ReportWithGraphAndGpsPage) {
    PrintCard card;
    card.setVendorKind(1);
    // A 300-second log from 12:00:00. The report is expected to total 00:04:59 for it.
    test::writeEventLog(card.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 0, 0), 300);
    test::CliResult result = card.print({"--title", "Morning drive"}, {"--log", "0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Two pages: the report with its graph, and the GPS page.
    EXPECT_EQ(test::pdfPageCount(card.pdf), 2);
    std::string text = test::pdfText(card.pdf);
    for (const char* expected :
         {"Log Report", "Log Time : 2010 / 05 / 03   (Mon)     12 : 00 : 00", "Print Time",
          "Morning drive", "Total", ": 00:04:59", "G-Sensor Graph", "Information", "HDOP", "MAP",
          "- 2 / 2 -", "Clock against GPS", "zone UTC+09:00, clock error +0.000 s"})
        EXPECT_NE(text.find(test::withoutBlanks(expected)), std::string::npos) << expected;
    // The GPS page names the heading's course as the log information pane does.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(km/h\[(N|NE|E|SE|S|SW|W|NW)\],)"))) << text;
    std::string png = card.out.file("report.png");
    ASSERT_TRUE(test::renderPdfPage(card.pdf, 1, 60, png));
    keepRender(png, "print-log-report.png");
}

// A digest holding "ff" is copied out of the printed footer as the same 64 characters that
// sha256sum gives (no ligature joins the two letters); the title names the log.
TEST(PrintLogReport, DigestsReadBackExactlyAndTheTitleNamesTheLog) {
    PrintCard card;
    const std::string log =
        test::writeEventLog(card.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 0, 0), 60);
    // The digest is computed afresh on each call because the loop below keeps changing the file.
    auto digest = [&log] {
        return test::runCommand("sha256sum " + test::shellQuote(log)).out.substr(0, 64);
    };
    // Lines the log reader skips change the digest until it holds "ff".
    for (int line = 0; digest().find("ff") == std::string::npos; ++line)
        test::writeFile(log, test::readFile(log) + "$PXTXT," + std::to_string(line) + "\r\n");
    test::CliResult result = card.print({}, {"--log", "0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string text =
        test::runCommand("pdftotext -layout -f 1 -l 1 " + test::shellQuote(card.pdf) + " -").out;
    const size_t at = text.find(digest());
    ASSERT_NE(at, std::string::npos) << digest() << "\n" << text;
    // Skips the blanks after the 64-character digest to reach the path, which is 32 characters
    // long.
    const size_t path = text.find_first_not_of(' ', at + 64);
    EXPECT_EQ(text.substr(path, 32), "log/0001,2010.05.03.12.00.00.log");
    EXPECT_NE(test::runCommand("pdfinfo " + test::shellQuote(card.pdf))
                  .out.find("Title:           Log 1, 2010.05.03 12:00:00\n"),
              std::string::npos);
}

// The report prints the graph at the zoom level the user chose, and says which.
TEST(PrintLogReport, TheGraphIsDrawnAtTheChosenZoom) {
    PrintCard card;
    card.setVendorKind(2);
    test::writeEventLog(card.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 0, 0), 120);
    std::map<int, std::string> renders;
    // Zoom 1 and zoom 4 are printed in turn, and each first page is kept for comparison.
    for (int zoom : {1, 4}) {
        test::CliResult result = card.print({"--zoom", std::to_string(zoom)}, {"--log", "0"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(test::pdfText(card.pdf).find(
                      test::withoutBlanks("G-Sensor Graph Zoom : " + std::to_string(zoom))),
                  std::string::npos)
            << zoom;
        std::string png = card.out.file("zoom" + std::to_string(zoom) + ".png");
        ASSERT_TRUE(test::renderPdfPage(card.pdf, 1, 60, png));
        renders[zoom] = test::readFile(png);
    }
    // Different renders show that the zoom changed the graph's drawing.
    EXPECT_NE(renders[1], renders[4]) << "the graph's scale follows the zoom";
    // Zoom 5 is refused with exit code 2.
    EXPECT_EQ(card.print({"--zoom", "5"}, {"--log", "0"}).exitCode, 2);
}

// A frame's "Rec Time (GPS)" is the GPS time of that second in the covering log, whatever
// the computer's zone; dashes when no log covers the recording. The sample recorder runs at
// UTC+9, so its 12:03:07 is 03:03:07 by GPS.
TEST(PrintFrameSheet, GpsTimeIsTheCoveringLogsWhateverTheComputersZone) {
    PrintCard card;
    card.setVendorKind(2);
    // A 60-second log from 12:03:00 covers the event that starts at 12:03:07.
    const std::string log =
        test::writeEventLog(card.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 3, 0), 60);
    // The log's RMC sentence for 12:03:07 local carries 03:03:07, nine hours earlier.
    ASSERT_NE(test::readFile(log).find("$GPRMC,030307.000,A,"), std::string::npos);
    // Keeps what precedes any existing " TZ=". Without one, find gives npos and the whole string
    // is kept, so each pass appends exactly one TZ.
    const std::string configured = card.env.substr(0, card.env.find(" TZ="));
    for (const char* zone : {"UTC", "Asia/Tokyo"}) {
        card.env = configured + " TZ=" + zone;
        // The same GPS time must appear under both the UTC and the Asia/Tokyo zone.
        test::CliResult result = card.print({"--cameras", "1"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(test::pdfText(card.pdf).find(test::withoutBlanks(": 2010.05.03(Mon)  03:03:07")),
                  std::string::npos)
            << zone;
    }
    // With the log removed nothing covers the recording, so the GPS time line prints dashes.
    std::filesystem::remove(log);
    ASSERT_EQ(card.print({"--cameras", "1"}).exitCode, 0);
    EXPECT_NE(test::pdfText(card.pdf).find(test::withoutBlanks(": ----.--.--(---)  --:--:--")),
              std::string::npos)
        << "no log covers the recording";
}

// A negative pages value marks a refusal. The test then checks the error line instead of the page.
struct MemoCase {
    const char* name;
    bool realPicture;
    bool cut;  // the memo file cut short (a card pulled while writing)
    int exitCode;
    int pages;
    const char* reason;  // of the refusal
};

class PrintMemo : public testing::TestWithParam<MemoCase> {};

TEST_P(PrintMemo, TheStillFillsItsPage) {
    PrintCard card;
    samplecard::CardPlan plan;
    // One memo, entry 3, at 12:10:00.
    plan.memos.push_back({3, samplecard::makeLocalTime(2010, 5, 3, 12, 10, 0)});
    samplecard::SampleCardOptions options;
    // Without codecPictures the memo is written with the card writer's default content, which the
    // NotAPicture case expects to be refused as a JPEG.
    if (GetParam().realPicture) options.pictures = samplecard::codecPictures();
    ASSERT_TRUE(samplecard::writeCard(card.card.path(), plan, options));
    std::vector<std::string> memos = findEntries(card.card.file("memo"), "*.jpg");
    ASSERT_EQ(memos.size(), 1u);
    // Keeps only the first 600 bytes of the memo file.
    if (GetParam().cut) test::writeFile(memos[0], test::readFile(memos[0]).substr(0, 600));
    test::CliResult result = card.print({}, {"--memo", "0"});
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(test::pdfPageCount(card.pdf), GetParam().pages);
    if (GetParam().pages < 0) {
        // "Print Error", the memo and the reason, on one line.
        EXPECT_NE(result.err.find(std::string("drivlook-cli: Print Error ") + memos[0] + ": " +
                                  GetParam().reason + "\n"),
                  std::string::npos)
            << result.err;
        return;
    }
    // The page number "- 1 / 1 -" is written without blanks here, as the other checks get it
    // through withoutBlanks.
    EXPECT_NE(test::pdfText(card.pdf).find("-1/1-"), std::string::npos);
    std::string png = card.out.file("memo.png");
    ASSERT_TRUE(test::renderPdfPage(card.pdf, 1, 60, png));
    EXPECT_GT(test::readFile(png).size(), 10000u) << "the still is drawn";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PrintMemo,
                         testing::Values(MemoCase{"Still", true, false, 0, 1, ""},
                                         MemoCase{"NotAPicture", false, false, 1, -1,
                                                  "the memo's picture is not a readable JPEG "
                                                  "picture"},
                                         MemoCase{"Cut", true, true, 1, -1,
                                                  "the memo's picture is not a readable JPEG "
                                                  "picture"}),
                         [](const testing::TestParamInfo<MemoCase>& info) {
                             // Each case is named after its name field, so results read as
                             // PrintMemo/Still and so on.
                             return info.param.name;
                         });

// vendorKind is set on the card before printing. row selects the entry and arguments are the extra
// options.
struct RefusalCase {
    const char* name;
    int vendorKind;
    std::vector<std::string> row;
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
};

class PrintRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(PrintRefusals, NoFileIsWritten) {
    PrintCard card;
    test::writeEventLog(card.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 0, 0), 60);
    card.setVendorKind(GetParam().vendorKind);
    test::CliResult result = card.print(GetParam().arguments, GetParam().row);
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // A refused print must leave no file behind.
    EXPECT_TRUE(card.writtenNames().empty());
}

// 13:00:00 falls outside the 3 s recording from 12:03:07 and exits with 1. The unknown layout and
// the missing row exit with 2. NoRow passes an empty row, so no --event reaches the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRefusals,
    testing::Values(RefusalCase{"MomentOutsideTheRecording",
                                2,
                                {"--event", "0"},
                                {"--frames", "2010.05.03 13:00:00"},
                                1,
                                "outside the loaded recording"},
                    RefusalCase{
                        "UnknownLayout", 2, {"--event", "0"}, {"--layout", "3x3"}, 2, "3x3"},
                    RefusalCase{"NoRow", 2, {}, {}, 2, "--event, --normal or --log"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl
