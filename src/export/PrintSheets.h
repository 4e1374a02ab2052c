#pragma once
// Printed data sheets without their painting: which pictures go on which page in the
// 1x1 and 2x2 layouts, the geometry of the page frame and the cells, the print command's
// guards, and the texts of a frame cell's data lines, the log report and the GPS
// information page. The Qt painter draws exactly what this gives it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/DisplayFormat.h"
#include "export/ExportMessages.h"
#include "formats/CInfoLogFile.h"
#include "formats/FrameInfo.h"
#include "formats/LogClock.h"

namespace dl {

class LanguageTable;

// One chosen picture to print: the frame's data and its decoded picture (BGR24 rows).
struct PrintFrameInfo {
    int camera = 0;
    std::string fileName;
    int frameNumber = 1;  // 1-based within its file
    int frameCount = 1;
    FRAMEINFOVIDEO frame;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
    std::vector<std::string> sourceFiles;  // the card files the picture comes from
};

// Page kinds: the loaded-list kind.
enum PrintPageKind { kPrintEvent = 1, kPrintNormal = 2, kPrintMemo = 3, kPrintLog = 4 };

struct PrintRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PrintRect&, const PrintRect&) = default;
};

// A label with its value ("Frame No.", ": 3/45").
struct PrintLine {
    std::string label;
    std::string value;
    friend bool operator==(const PrintLine&, const PrintLine&) = default;
};

// The preview's state: page kind, layout, pages and the title and comment.
class PrintPreviewModel {
  public:
    PrintPreviewModel(int pageKind, int frameCount) : pageKind_(pageKind), frames_(frameCount) {}

    int pageKind() const { return pageKind_; }
    // 1 (one frame per page) or 4 (four frames per page); the page is reset to the first.
    void setFramesPerPage(int framesPerPage);
    int framesPerPage() const { return framesPerPage_; }
    int pageCount() const;
    int currentPage() const { return page_; }  // 1-based
    bool next();
    bool previous();
    // The frames (0-based positions in the chosen list) on a 1-based page.
    std::vector<int> framesOnPage(int page) const;

    std::string title;
    std::string comment;

  private:
    int pageKind_;
    int frames_;
    int framesPerPage_ = 1;
    int page_ = 1;
};

// The print command's guard: nothing loaded. Every kind of entry prints (a log as its report).
StartCheck printCommandCheck(bool somethingLoaded);
// A landscape page refused by the preview.
StartCheck pageOrientationCheck(bool landscape);
// The print job's outcome message and its caption.
TextRef printResultMessage(bool printed);
TextRef printCaption();
// The document's title: the entry printed, "Event 4, 2012.05.01 10:21:40" (its list's name,
// its number and the time of its name); the "Drive Recorder" text without an entry.
std::string printDocumentTitle(int pageKind, const std::string& entryPath,
                               const LanguageTable& texts);
// "Print page number is N" and the question under it.
std::string printPageQuestion(int pages, const LanguageTable& texts);

// Geometry in the page's logical units.
PrintRect pageFrameRect(int pageWidth, int pageHeight);
// "- %d / %d -", centred 17 units above the bottom edge.
std::string pageNumberText(int page, int pageCount);
int pageNumberBaseline(int pageHeight);
// The cells of a frame sheet inside the page frame: one, or four in two rows.
std::vector<PrintRect> frameCells(int framesPerPage, int pageWidth, int pageHeight);
// The picture in its cell: the cell's width minus 40, centred, 20 below the cell's top,
// its height from the aspect ratio (doubled for a picture at least twice as wide as high).
PrintRect pictureRect(const PrintRect& cell, int pictureWidth, int pictureHeight);

// The data lines below a frame's picture, its recorder time passed through correction. Its
// GPS time is the recorder's reading less gpsOffsetMs, the offset of the recorder's clock
// from UTC measured on the covering log; dashes without one, or without a fix.
std::vector<PrintLine> frameDataLines(const PrintFrameInfo& info, int carPulseType,
                                      const LanguageTable& texts,
                                      const TimeCorrection& correction = {},
                                      std::optional<int64_t> gpsOffsetMs = std::nullopt,
                                      const DisplayFormat& format = {});

// The log report page's lines (heading first) for a log printed at printTimeMs.
std::vector<PrintLine> logReportLines(std::span<const LogRecord> records, int64_t printTimeMs,
                                      const std::string& title, const std::string& comment,
                                      const LanguageTable& texts, const DisplayFormat& format = {});
// The GPS information page's lines for one record (the first valid one of a log).
std::vector<PrintLine> gpsInformationLines(const LogRecord& record, const LanguageTable& texts,
                                           const DisplayFormat& format = {});
// The record the GPS information page shows: the first with a valid position, else the first.
std::optional<LogRecord> gpsPageRecord(std::span<const LogRecord> records);

}  // namespace dl
