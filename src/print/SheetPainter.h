#pragma once
// Paints the pages of a print job: the frame sheet (one or four cells), the memo page, the
// log report with its G-sensor graph and the GPS information page. Each page is drawn in
// a logical page of kPageWidth × kPageHeight units stretched over the device's page.

#include <QPainter>
#include <vector>

#include "export/PrintSheets.h"
#include "formats/LogClock.h"
#include "platform/Sha256.h"

namespace dl {

class LanguageTable;

// What is printed besides the preview's state.
struct PrintContent {
    int pageKind = kPrintEvent;
    std::string entryPath;               // the printed entry's file (its title names it)
    std::vector<PrintFrameInfo> frames;  // frames, or memo pictures
    std::vector<LogRecord> log;          // log records (page kind 4)
    int carPulseType = -1;
    int64_t printTimeMs = 0;
    int zoomLevel = 3;  // of the G-sensor graph
    // The card files shown, with their digests: a footer on every page and the PDF's metadata.
    std::vector<ManifestEntry> sources;
    // Applied to every recorder time printed; its note joins the footer and the metadata.
    TimeCorrection timeCorrection;
    // The recorder clock's offset from UTC measured on the log covering the printed frames:
    // their "Rec Time (GPS)". None: no log covers them, and the GPS times are dashes.
    std::optional<int64_t> gpsOffsetMs;
    // Units, clock and date order of the printed texts.
    DisplayFormat format;

    // The footer's text: the sources with their digests, then what was done to the times.
    std::string footerText() const;
};

class SheetPainter {
  public:
    static constexpr int kPageWidth = 595;  // A4 portrait in points
    static constexpr int kPageHeight = 842;

    SheetPainter(const PrintContent& content, const PrintPreviewModel& model,
                 const LanguageTable& texts)
        : content_(content), model_(model), texts_(texts) {}

    // Draws a 1-based page over target (the device's page in device units).
    void paintPage(QPainter& painter, int page, const QRect& target) const;
    const PrintContent& content() const { return content_; }

  private:
    std::vector<LogRecord> shownLog() const;
    void paintFrameSheet(QPainter& painter, int page) const;
    void paintHeader(QPainter& painter) const;
    // The sources' lines at the bottom of the page frame; returns their height.
    int paintSources(QPainter& painter) const;
    int sourcesHeight() const;
    void paintCell(QPainter& painter, const PrintRect& cell, const PrintFrameInfo& info) const;
    void paintLines(QPainter& painter, int left, int top, int width,
                    const std::vector<PrintLine>& lines) const;
    void paintLogReport(QPainter& painter) const;
    void paintGraph(QPainter& painter, const QRect& bounds) const;
    void paintGpsPage(QPainter& painter) const;
    void paintRoute(QPainter& painter, const QRect& bounds, const LogRecord& marked) const;

    const PrintContent& content_;
    const PrintPreviewModel& model_;
    const LanguageTable& texts_;
};

}  // namespace dl
