// Page composition of printed data sheets: pages per layout, guards, geometry and the
// texts of the frame cell and the log pages.
#include <gtest/gtest.h>

#include "app/LanguageTable.h"
#include "common/TestSupport.h"
#include "export/PrintSheets.h"
#include "formats/RecorderTime.h"

namespace dl {
namespace {

// lastPageFrames holds the 0-based indexes of the frames on the last page. Pages are numbered from
// 1.
struct PagesCase {
    int pageKind;
    int frames;
    int framesPerPage;
    int pages;
    std::vector<int> lastPageFrames;
};

class PrintPages : public testing::TestWithParam<PagesCase> {};

TEST_P(PrintPages, FramesFillPagesOfTheLayout) {
    const PagesCase& c = GetParam();
    PrintPreviewModel model(c.pageKind, c.frames);
    model.setFramesPerPage(c.framesPerPage);
    EXPECT_EQ(model.pageCount(), c.pages);
    EXPECT_EQ(model.framesOnPage(c.pages), c.lastPageFrames);
    // A page past the last holds no frames.
    EXPECT_TRUE(model.framesOnPage(c.pages + 1).empty());
    // Steps forward until next reports there is no further page.
    while (model.next()) {
    }
    EXPECT_EQ(model.currentPage(), c.pages);
    // From the last page, previous can only move back when there is more than one page.
    EXPECT_EQ(model.previous(), c.pages > 1);
}

// 8 frames at 4 per page leave frames 4–7 on page 2. 0 event frames still make one page. 3 memos
// take 3 pages despite 4 per page. A log prints 2 pages with no frames.
INSTANTIATE_TEST_SUITE_P(Layouts, PrintPages,
                         testing::Values(PagesCase{kPrintEvent, 5, 1, 5, {4}},
                                         PagesCase{kPrintEvent, 5, 4, 2, {4}},
                                         PagesCase{kPrintNormal, 8, 4, 2, {4, 5, 6, 7}},
                                         PagesCase{kPrintEvent, 0, 4, 1, {}},
                                         PagesCase{kPrintMemo, 3, 4, 3, {2}},
                                         PagesCase{kPrintLog, 0, 1, 2, {}}));

TEST(PrintSheets, NothingLoadedIsRefused) {
    // The key NoEventLoaded is checked, not its displayed text.
    EXPECT_EQ(printCommandCheck(false).message.key, "NoEventLoaded");
    EXPECT_EQ(printCommandCheck(true).result, StartCheck::kGo);
}

TEST(PrintSheets, LandscapeIsRefusedAndPageTexts) {
    EXPECT_EQ(pageOrientationCheck(true).message.defaultText, "Landscape is not supported.");
    EXPECT_EQ(pageOrientationCheck(false).result, StartCheck::kGo);
    LanguageTable texts;
    EXPECT_EQ(printPageQuestion(3, texts), "Print page number is 3\nDo you want to proceed ?");
    // The entry number loses its leading zeros (0004 gives 4, 0012 gives 12), and the file name's
    // stamp becomes date and time. A log with no path is titled Drive Recorder.
    EXPECT_EQ(printDocumentTitle(kPrintEvent, "/c/ch1/event/0004,2012.05.01.10.21.40.vdd", texts),
              "Event 4, 2012.05.01 10:21:40");
    EXPECT_EQ(printDocumentTitle(kPrintMemo, "/c/memo/0012,2012.05.01.11.00.05.jpg", texts),
              "Memo 12, 2012.05.01 11:00:05");
    EXPECT_EQ(printDocumentTitle(kPrintLog, "", texts), "Drive Recorder");
    EXPECT_EQ(pageNumberText(2, 7), "- 2 / 7 -");
}

TEST(PrintSheets, PictureKeepsItsShapeAndFieldsAreDoubled) {
    // Insetting the cell by 20 on each side leaves 247 wide. 720 × 480 keeps 3:2, so the height is
    // 247 × 480 / 720 ≈ 164 and the bottom is 90 + 164 = 254.
    PrintRect cell{10, 70, 297, 446};
    EXPECT_EQ(pictureRect(cell, 720, 480), (PrintRect{30, 90, 277, 254}));
    // 240 lines are doubled to 480, so this picture gets the same rect as the full frame.
    EXPECT_EQ(pictureRect(cell, 720, 240), (PrintRect{30, 90, 277, 254})) << "line-doubled";
    // 595 × 842 is an A4 page in points. The four cells run from 10 on the left to 585 on the
    // right and end at 822 at the bottom.
    std::vector<PrintRect> cells = frameCells(4, 595, 842);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].left, 10);
    EXPECT_EQ(cells[3].right, 585);
    EXPECT_EQ(cells[3].bottom, 822);
    EXPECT_EQ(frameCells(1, 595, 842).size(), 1u);
}

TEST(PrintSheets, FrameDataLines) {
    // In POSIX TZ, UTC-9 means nine hours ahead of UTC, the sample recorder's zone.
    test::setTimeZone("UTC-9");
    PrintFrameInfo info;
    info.fileName = "0004,2010.05.03.12.03.07.vdd";
    info.frameNumber = 31;
    info.frameCount = 45;
    // dayOfWeek is left 0, yet the lines expect (Mon), which follows from the date itself.
    info.frame.time = {2010, 5, 0, 3, 12, 3, 9, 0};
    info.frame.accelX = 0.25f;
    info.frame.accelY = -1.5f;
    info.frame.accelZ = 1.0f;
    info.frame.gpsValid = 1;
    info.frame.latHemisphere = 'N', info.frame.latDegrees = 35, info.frame.latMinutes = 40;
    info.frame.latSeconds = 5.5f;
    info.frame.lonHemisphere = 'E', info.frame.lonDegrees = 139, info.frame.lonMinutes = 7;
    info.frame.lonSeconds = 30.25f;
    info.frame.speed = 42;
    info.frame.aux16A = 12;
    // Bits 0x01 and 0x02 are expected to print as Brake, Left.
    info.frame.carSignals = 0x01 | 0x02;
    LanguageTable texts;
    // The GPS time is 12:03:09 minus the 9-hour clock offset given below, which is 03:03:09.
    std::vector<PrintLine> expected{{"File Name", ": 0004,2010.05.03.12.03.07.vdd"},
                                    {"Frame No.", ": 31/45"},
                                    {"Rec Time (Recorder)", ": 2010.05.03(Mon)  12:03:09"},
                                    {"Rec Time (GPS)", ": 2010.05.03(Mon)  03:03:09"},
                                    {"Acceleration", ": X 0.25 , Y -1.50 , Z 1.00"},
                                    {"GPS Coordinate",
                                     ": 35\xC2\xB0"
                                     "40' 05.50N"},
                                    {"(Datum WGS84)",
                                     "  139\xC2\xB0"
                                     "07' 30.25E"},
                                    {"Speed", ": 42 km/h"},
                                    {"Car Pulse", ": 42 km/h [12 Pulse/sec]"},
                                    {"Car Signal", ": Brake, Left"}};
    // The covering log measured the recorder's clock 9 hours ahead of UTC.
    EXPECT_EQ(frameDataLines(info, 2, texts, {}, 9 * 3600 * 1000LL), expected);
    // Without a fix, the GPS time, coordinate and speeds print dashes. With no signal bits, Car
    // Signal is empty.
    info.frame.gpsValid = 0;
    info.frame.carSignals = 0;
    std::vector<PrintLine> noFix = frameDataLines(info, -1, texts);
    EXPECT_EQ(noFix[3].value, ": ----.--.--(---)  --:--:--");
    EXPECT_EQ(noFix[5].value, ": -");
    EXPECT_EQ(noFix[7].value, ": - km/h");
    EXPECT_EQ(noFix[8].value, ": - km/h");
    EXPECT_EQ(noFix[9].value, ": ");
}

TEST(PrintSheets, LogReportAndGpsInformation) {
    test::setTimeZone("UTC-9");
    // The start is 12:00:00 local time in the UTC-9 zone set above.
    int64_t startMs = TimeToMillis(SYSTEMTIME{2010, 5, 0, 3, 12, 0, 0, 0});
    std::vector<LogRecord> records(3);
    for (size_t i = 0; i < records.size(); ++i)
        records[i].time = startMs + int64_t(i) * 60000;
    // Only the middle record has a fix.
    records[1].valid = 1;
    records[1].latitude = -33.5;
    records[1].longitude = 151.25;
    records[1].speed = 59.6f;
    records[1].course = 270;
    records[1].altitude = 12.5f;
    records[1].satellitesUsed = 7;
    records[1].satellitesInView = 11;
    records[1].hdop = 0.9f;
    LanguageTable texts;
    std::vector<PrintLine> report =
        logReportLines(records, startMs + 3600000, "Title", "A comment", texts);
    EXPECT_EQ(report[0].label, "Log Report");
    EXPECT_EQ(report[1].value, "Log Time : 2010 / 05 / 03   (Mon)     12 : 00 : 00");
    EXPECT_EQ(report[2].value, "Print Time : 2010 / 05 / 03   (Mon)     13 : 00 : 00");
    // Three records one minute apart span 00:02:00, and the count follows in brackets.
    EXPECT_EQ(report[5].value, ": 00:02:00  (3)");
    // Here the shown record is the valid one at 12:01:00. An empty list gives nothing.
    std::optional<LogRecord> shown = gpsPageRecord(records);
    ASSERT_TRUE(shown);
    std::vector<PrintLine> gps = gpsInformationLines(*shown, texts);
    EXPECT_EQ(gps[1].value, "2010/05/03 12:01:00");
    // -33.5 becomes 33°30'00.00S and 151.25 becomes 151°15'00.00E. Speed 59.6 rounds to 60, and
    // course 270 is named W.
    EXPECT_EQ(gps[3].value, "33 \xC2\xB0 30' 00.00S");
    EXPECT_EQ(gps[4].value, "151 \xC2\xB0 15' 00.00E");
    EXPECT_EQ(gps[5].value, "Speed 60 km/h [W],  Altitude 12.5 m") << "the course's name";
    EXPECT_EQ(gps[6].value, "Satelite : 7/11,  HDOP : 0.90");
    EXPECT_FALSE(gpsPageRecord({}));
}

}  // namespace
}  // namespace dl
