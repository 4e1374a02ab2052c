/*
 * Lays out printed sheets and builds the text lines painted on them, returning plain rectangles
 * and label/value pairs. PrintPreviewModel turns a page kind, a frame count and a 1 or 4 layout
 * into pages and the 0-based frames each page holds. frameCells and pictureRect place the pictures
 * inside the frame from pageFrameRect. frameDataLines, logReportLines and gpsInformationLines fill
 * the data columns, reading every label from the LanguageTable with an English fallback.
 * gpsPageRecord picks the record for the GPS page.
 */
#include "export/PrintSheets.h"

#include <algorithm>
#include <cmath>

#include "app/CourseName.h"
#include "app/LanguageTable.h"
#include "formats/EntryName.h"
#include "formats/LogClock.h"
#include "formats/RecorderTime.h"
#include "platform/CFormat.h"

namespace dl {

namespace {

// Inset of the page frame from the page edges, in the page's logical units.
constexpr int kFrameMarginX = 10;
constexpr int kFrameMarginY = 20;
constexpr int kHeaderHeight = 50;  // title and comment above the cells
constexpr const char* kDegree = "\xC2\xB0";

std::string gui(const LanguageTable& texts, const char* key, const char* defaultText) {
    return texts.text("GUI", key, defaultText);
}

// ": 2010.05.03(Mon)  12:03:07"
std::string recTimeValue(const SYSTEMTIME& time, const LanguageTable& texts,
                         const DisplayFormat& format) {
    // A wrapper the caller uses as its own field, so day and clock are both written by the
    // caller's DisplayFormat.
    return ": " + format.dateText(time) + "(" + GetDayName(time.wDayOfWeek, texts) + ")  " +
           format.clockText(time);
}

// The stamp with its day of the week filled in (the recorder leaves it 0).
SYSTEMTIME withWeekday(const SYSTEMTIME& time) {
    // A stamp that converts to 0 or less milliseconds is returned as it stands, and so is one that
    // the local conversion rejects.
    int64_t ms = TimeToMillis(time);
    return ms > 0 ? systemTimeFromLocalMillis(ms).value_or(time) : time;
}

// The receiver's time (UTC) of a recorder time stamp: the recorder's reading less the offset
// of its clock from UTC that the covering log measured.
std::optional<SYSTEMTIME> gpsTimeOf(const SYSTEMTIME& recorderTime,
                                    std::optional<int64_t> gpsOffsetMs) {
    // A zero year marks a stamp that was never set, so it gets dashes rather than a time from year
    // 0.
    if (!gpsOffsetMs || recorderTime.wYear == 0) return std::nullopt;
    // The recorder's fields are read as if they were UTC, and the measured offset is taken off.
    // Dividing by 1000 further down drops the milliseconds.
    const int64_t utcMs = fieldsAsUtcMs(recorderTime) - *gpsOffsetMs;
    if (utcMs <= 0) return std::nullopt;
    return systemTimeFromUtcSeconds(utcMs / 1000);
}

std::string latitudeText(int degrees, int minutes, double seconds, char hemisphere,
                         const char* pattern) {
    // The hemisphere letter is added after the formatted number, so pattern holds only degrees,
    // degree sign, minutes and seconds.
    return formatC(pattern, degrees, kDegree, minutes, seconds) + hemisphere;
}

std::string carSignalsValue(uint8_t signals, const LanguageTable& texts) {
    struct Signal {
        uint8_t bit;
        const char* key;
        const char* defaultText;
    };
    // The order of this table sets the order of the output, not the bit values. For example
    // signals 0x0B give ": Brake, Emergency Light, Left". With no bit set the value is just ": ".
    static const Signal kSignals[] = {{0x01, "Brake", "Brake"},
                                      {0x08, "Emergency", "Emergency Light"},
                                      {0x02, "TurnLeft", "Left"},
                                      {0x04, "TurnRight", "Right"}};
    std::string value = ": ";
    bool first = true;
    for (const Signal& signal : kSignals) {
        if (!(signals & signal.bit)) continue;
        if (!first) value += ", ";
        value += gui(texts, signal.key, signal.defaultText);
        first = false;
    }
    return value;
}

// "%s : %d / %.2d / %.2d   (%s)     %.2d : %.2d : %.2d"
std::string reportTimeValue(const std::string& label, int64_t ms, const LanguageTable& texts,
                            const DisplayFormat& format) {
    // A time that fails to convert prints as a zeroed SYSTEMTIME instead of failing the report.
    SYSTEMTIME t = systemTimeFromLocalMillis(ms).value_or(SYSTEMTIME{});
    return label + " : " + format.dateText(t, " / ") + "   (" + GetDayName(t.wDayOfWeek, texts) +
           ")     " + format.clockText(t, " : ");
}

struct Dms {
    int degrees;
    int minutes;
    double seconds;
};

Dms dmsOf(double decimalDegrees) {
    double value = std::fabs(decimalDegrees);
    int degrees = int(value);
    double minutesExact = (value - degrees) * 60.0;
    int minutes = int(minutesExact);
    double seconds = (minutesExact - minutes) * 60.0;
    if (seconds >= 59.995) seconds = 0, ++minutes;
    if (minutes >= 60) minutes = 0, ++degrees;
    return {degrees, minutes, seconds};
}

}  // namespace

void PrintPreviewModel::setFramesPerPage(int framesPerPage) {
    // Any value but 4 means one per page. The page goes back to 1 because the page count changes
    // with the layout.
    framesPerPage_ = framesPerPage == 4 ? 4 : 1;
    page_ = 1;
}

int PrintPreviewModel::pageCount() const {
    // A log prints as two fixed pages whatever its frame count. A memo always prints one frame per
    // page, whatever the layout.
    if (pageKind_ == kPrintLog) return 2;
    if (pageKind_ == kPrintMemo) return std::max(1, frames_);
    // Rounds up, with at least one page even with no frames. For example 9 frames at 4 per page
    // give (9 + 3) / 4 = 3 pages.
    return std::max(1, (frames_ + framesPerPage_ - 1) / framesPerPage_);
}

bool PrintPreviewModel::next() {
    // Stops at the last page and returns false, so callers can grey out the button on the result.
    if (page_ >= pageCount()) return false;
    ++page_;
    return true;
}

bool PrintPreviewModel::previous() {
    if (page_ <= 1) return false;
    --page_;
    return true;
}

std::vector<int> PrintPreviewModel::framesOnPage(int page) const {
    std::vector<int> frames;
    // Log pages hold no pictures, and a page outside 1..pageCount gives an empty list.
    if (pageKind_ == kPrintLog || page < 1 || page > pageCount()) return frames;
    int perPage = pageKind_ == kPrintMemo ? 1 : framesPerPage_;
    // The last page may be short. For example page 3 of 9 frames at 4 per page gives i from 8 to
    // min(9, 12), so only frame 8.
    for (int i = (page - 1) * perPage; i < std::min(frames_, page * perPage); ++i)
        frames.push_back(i);
    return frames;
}

StartCheck printCommandCheck(bool somethingLoaded) {
    if (!somethingLoaded) return StartCheck::refuse("NoEventLoaded", "No Event is loaded");
    return {};
}

StartCheck pageOrientationCheck(bool landscape) {
    if (landscape) return StartCheck::refuse("NotSupportLandscape", "Landscape is not supported.");
    return {};
}

TextRef printResultMessage(bool printed) {
    return printed ? TextRef{"Message", "PrintOK", "Print OK"}
                   : TextRef{"Message", "PrintError", "Print Error"};
}

TextRef printCaption() {
    return {"GUI", "PrintImage", "Print Images"};
}

std::string printDocumentTitle(int pageKind, const std::string& entryPath,
                               const LanguageTable& texts) {
    static const char* const kListNames[] = {"Event", "Normal", "Memo", "Log"};
    // The range check keeps the index into kListNames within bounds. It depends on the page kinds
    // being numbered 1 to 4 in the table's order.
    if (entryPath.empty() || pageKind < kPrintEvent || pageKind > kPrintLog)
        return gui(texts, "DriveRecorder", "Drive Recorder");
    // The list name is both the text key and its fallback text.
    const char* list = kListNames[pageKind - 1];
    return gui(texts, list, list) + " " + entryNumberText(GetEntryNumber(entryPath)) + ", " +
           GetEntryTimeText(entryPath);
}

std::string printPageQuestion(int pages, const LanguageTable& texts) {
    std::string text = texts.text("Message", "PrintPageNum", "Print page number is $$$");
    size_t mark = text.find("$$$");
    // Only the first "$$$" is replaced. A translation without it shows no count.
    if (mark != std::string::npos) text.replace(mark, 3, std::to_string(pages));
    return text + "\n" + texts.text("Message", "GoAheadMessage", "Do you want to proceed ?");
}

PrintRect pageFrameRect(int pageWidth, int pageHeight) {
    // The frame is inset 10 units from the sides and 20 from the top and bottom.
    return {kFrameMarginX, kFrameMarginY, pageWidth - kFrameMarginX, pageHeight - kFrameMarginY};
}

std::string pageNumberText(int page, int pageCount) {
    return formatC("- %d / %d -", page, pageCount);
}

int pageNumberBaseline(int pageHeight) {
    return pageHeight - 17;
}

std::vector<PrintRect> frameCells(int framesPerPage, int pageWidth, int pageHeight) {
    PrintRect frame = pageFrameRect(pageWidth, pageHeight);
    // kHeaderHeight is reserved under the frame's top for the title and comment, so the cells
    // start below it.
    PrintRect area{frame.left, frame.top + kHeaderHeight, frame.right, frame.bottom};
    if (framesPerPage != 4) return {area};
    // Integer halves: with an odd width the right-hand cells are one unit wider.
    int midX = area.left + area.width() / 2;
    int midY = area.top + area.height() / 2;
    return {{area.left, area.top, midX, midY},
            {midX, area.top, area.right, midY},
            {area.left, midY, midX, area.bottom},
            {midX, midY, area.right, area.bottom}};
}

PrintRect pictureRect(const PrintRect& cell, int pictureWidth, int pictureHeight) {
    // The picture is 40 narrower than its cell and never less than 0 wide.
    int width = std::max(0, cell.width() - 40);
    // A picture at least twice as wide as high is drawn at double height. For example 1280x360 is
    // treated as 1280x720.
    int shownHeight =
        pictureHeight * (pictureHeight > 0 && pictureWidth >= 2 * pictureHeight ? 2 : 1);
    // The 64-bit product avoids overflow, and a zero picture width gives zero height. For example
    // a 540-wide cell and a 640x480 picture give width 500 and height 500 * 480 / 640 = 375.
    int height = pictureWidth > 0 ? int(int64_t(width) * shownHeight / pictureWidth) : 0;
    int left = cell.left + (cell.width() - width) / 2;
    return {left, cell.top + 20, left + width, cell.top + 20 + height};
}

std::vector<PrintLine> frameDataLines(const PrintFrameInfo& info, int carPulseType,
                                      const LanguageTable& texts, const TimeCorrection& correction,
                                      std::optional<int64_t> gpsOffsetMs,
                                      const DisplayFormat& format) {
    FRAMEINFOVIDEO frame = info.frame;
    // The GPS time is taken from the raw recorder stamp before correction is applied, because the
    // offset was measured against the recorder's own readings. Swapping these two steps would
    // subtract the offset from an already corrected time.
    const std::optional<SYSTEMTIME> gpsTime =
        frame.gpsValid ? gpsTimeOf(frame.time, gpsOffsetMs) : std::nullopt;
    frame.time = correction.apply(frame.time);
    std::vector<PrintLine> lines;
    lines.push_back({gui(texts, "FileName", "File Name"), ": " + info.fileName});
    lines.push_back({gui(texts, "FrameNo", "Frame No."),
                     formatC(": %d/%d", info.frameNumber, info.frameCount)});
    lines.push_back({gui(texts, "FrameTime", "Rec Time (Recorder)"),
                     recTimeValue(withWeekday(frame.time), texts, format)});
    lines.push_back(
        {gui(texts, "GPSTime", "Rec Time (GPS)"),
         gpsTime ? recTimeValue(*gpsTime, texts, format) : ": ----.--.--(---)  --:--:--"});
    lines.push_back(
        {gui(texts, "Acceleration", "Acceleration"),
         formatC(": X %.2f , Y %.2f , Z %.2f", frame.accelX, frame.accelY, frame.accelZ)});
    std::string latitude = ": -", longitude = "  -";
    if (frame.gpsValid) {
        // Latitude degrees take two digits and longitude degrees three, and %05.2f pads seconds to
        // "07.50".
        latitude = ": " + latitudeText(frame.latDegrees, frame.latMinutes, frame.latSeconds,
                                       frame.latHemisphere, "%.2d%s%.2d' %05.2f");
        longitude = "  " + latitudeText(frame.lonDegrees, frame.lonMinutes, frame.lonSeconds,
                                        frame.lonHemisphere, "%.3d%s%.2d' %05.2f");
    }
    lines.push_back({gui(texts, "GPSCoord", "GPS Coordinate"), latitude});
    lines.push_back({"(" + gui(texts, "Datum", "Datum WGS84") + ")", longitude});
    lines.push_back({gui(texts, "Speed", "Speed"),
                     frame.gpsValid ? ": " + format.speedText(frame.speed)
                                    : std::string(": - ") + format.speedUnitText()});
    std::string pulse = std::string(": - ") + format.speedUnitText();
    // A negative carPulseType means no pulse input, which prints dashes. Otherwise the speed is
    // shown with aux16A as a pulse count per second.
    if (carPulseType >= 0)
        pulse = ": " + format.speedText(frame.speed) +
                formatC(" [%d %s/%s]", int(frame.aux16A), gui(texts, "Pulse", "Pulse").c_str(),
                        gui(texts, "Second", "sec").c_str());
    lines.push_back({gui(texts, "CarPulse", "Car Pulse"), pulse});
    lines.push_back(
        {gui(texts, "CarSignal", "Car Signal"), carSignalsValue(frame.carSignals, texts)});
    return lines;
}

std::vector<PrintLine> logReportLines(std::span<const LogRecord> records, int64_t printTimeMs,
                                      const std::string& title, const std::string& comment,
                                      const LanguageTable& texts, const DisplayFormat& format) {
    std::vector<PrintLine> lines;
    lines.push_back({gui(texts, "LogReport", "Log Report"), ""});
    // The records are taken to be in time order: the first gives the log time and the last sets
    // the total.
    int64_t firstMs = records.empty() ? 0 : records.front().time;
    int64_t lastMs = records.empty() ? 0 : records.back().time;
    lines.push_back(
        {"", reportTimeValue(gui(texts, "LogTime", "Log Time"), firstMs, texts, format)});
    lines.push_back(
        {"", reportTimeValue(gui(texts, "PrintTime", "Print Time"), printTimeMs, texts, format)});
    lines.push_back({gui(texts, "PrintTitle", "Title"), ": " + title});
    lines.push_back({gui(texts, "Comment", "Comment"), ": " + comment});
    // The total is split into hours, minutes and seconds, followed by the record count. For
    // example 3725 s prints ": 01:02:05".
    int64_t totalSeconds = (lastMs - firstMs) / 1000;
    lines.push_back(
        {gui(texts, "Total", "Total"),
         formatC(": %.2d:%.2d:%.2d  (%d)", int(totalSeconds / 3600), int(totalSeconds / 60 % 60),
                 int(totalSeconds % 60), int(records.size()))});
    return lines;
}

std::optional<LogRecord> gpsPageRecord(std::span<const LogRecord> records) {
    if (records.empty()) return std::nullopt;
    for (const LogRecord& record : records)
        if (record.valid) return record;
    // With no valid fix the page still shows the first record, marked "GPS NG".
    return records.front();
}

std::vector<PrintLine> gpsInformationLines(const LogRecord& record, const LanguageTable& texts,
                                           const DisplayFormat& format) {
    std::vector<PrintLine> lines;
    const SYSTEMTIME t = systemTimeFromLocalMillis(record.time).value_or(SYSTEMTIME{});
    lines.push_back({gui(texts, "Information", "Information"), ""});
    lines.push_back({"", format.dateText(t, "/") + " " + format.clockText(t)});
    lines.push_back({formatC("GPS %s", record.valid ? "OK" : "NG"), ""});
    Dms lat = dmsOf(record.latitude);
    Dms lon = dmsOf(record.longitude);
    lines.push_back(
        {"", formatC("%.2d %s %.2d' %05.2f", lat.degrees, kDegree, lat.minutes, lat.seconds) +
                 (record.latitude < 0 ? 'S' : 'N')});
    lines.push_back(
        {"", formatC("%.3d %s %.2d' %05.2f", lon.degrees, kDegree, lon.minutes, lon.seconds) +
                 (record.longitude < 0 ? 'W' : 'E')});
    lines.push_back({"", gui(texts, "Speed", "Speed") + " " + format.speedText(record.speed) +
                             " [" + CourseName(record.course, texts) + "],  " +
                             gui(texts, "Altitude", "Altitude") + " " +
                             format.heightText(record.altitude)});
    lines.push_back(
        {"", formatC("%s : %d/%d,  HDOP : %.2f", gui(texts, "Satelite", "Satelite").c_str(),
                     int(record.satellitesUsed), int(record.satellitesInView), record.hdop)});
    lines.push_back({gui(texts, "MAP", "MAP"), ""});
    return lines;
}

}  // namespace dl
