/*
 * Renders the evidence report as a multi-page A4 PDF in memory and writes it to disk in one go.
 * ReportPages works out the page count and paints each page in logical points: a summary with
 * times, place and map, up to four camera stills, the G-sensor graph with the signal table, and
 * then as many digest pages as the file list needs. writeEvidenceReport paints the pages in order,
 * reports one progress step per page and checks for a cancel between pages, and it writes the file
 * only once the PDF is complete.
 */
#include "evidence/EvidenceReport.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "app/LanguageTable.h"
#include "drawing/CGSensorGraph.h"
#include "export/ReplacingFile.h"
#include "playback/GSensorData.h"
#include "print/PrintFont.h"

namespace dl {

namespace {

// All page coordinates are in these points, because writeEvidenceReport sets the painter's window
// to this size.
constexpr int kPageWidth = 595;  // A4 portrait in points
constexpr int kPageHeight = 842;
constexpr int kMargin = 30;
constexpr int kContentWidth = kPageWidth - 2 * kMargin;
constexpr int kLineHeight = 13;
constexpr int kHashLineHeight = 7;
constexpr int kFooterTop = kPageHeight - 40;
constexpr int kHashesTop = 80;
// (802 - 80 - 10) / 7 = 101 digest lines fit on each page.
constexpr int kHashLinesPerPage = (kFooterTop - kHashesTop - 10) / kHashLineHeight;

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

void setTextSize(QPainter& painter, int pixels, bool bold = false, bool monospaced = false) {
    setPrintFont(painter, pixels, bold, monospaced);
}

// Returns the top of the next block, 22 points below the heading's top.
int paintHeading(QPainter& painter, int top, const std::string& text) {
    setTextSize(painter, 12, true);
    painter.drawText(QRect(kMargin, top, kContentWidth, 18), Qt::AlignLeft, qText(text));
    return top + 22;
}

// The label takes a 150-point column and the value takes the rest; returns 8 points below the last
// line.
int paintLines(QPainter& painter, int top, const std::vector<PrintLine>& lines) {
    setTextSize(painter, 8);
    const int labelWidth = 150;
    for (const PrintLine& line : lines) {
        painter.drawText(QRect(kMargin, top, labelWidth, kLineHeight), Qt::AlignLeft,
                         qText(line.label));
        painter.drawText(QRect(kMargin + labelWidth, top, kContentWidth - labelWidth, kLineHeight),
                         Qt::AlignLeft, qText(line.value));
        top += kLineHeight;
    }
    return top + 8;
}

class ReportPages {
  public:
    ReportPages(const EvidenceReport& report, const LanguageTable& texts)
        : report_(report), texts_(texts) {}

    // Three fixed pages, then the digest pages.
    int count() const { return 3 + hashPages(); }
    void paint(QPainter& painter, int page) const {
        // A pen of width 0 is a cosmetic one-pixel line.
        painter.setPen(QPen(Qt::black, 0));
        if (page == 1) paintSummary(painter);
        if (page == 2) paintStills(painter);
        if (page == 3) paintMotion(painter);
        if (page > 3) paintHashes(painter, page - 4);
        paintFooter(painter, page);
    }

  private:
    // The files, one blank separator line and the notes, matching the lines built in paintHashes.
    int hashLineCount() const { return int(report_.files.size() + report_.notes.size()) + 1; }
    int hashPages() const {
        // Ceiling division with at least one page. Example: 150 files and 1 note make 152 lines,
        // which is 2 pages.
        return std::max(1, (hashLineCount() + kHashLinesPerPage - 1) / kHashLinesPerPage);
    }

    void paintSummary(QPainter& painter) const {
        setTextSize(painter, 16, true);
        painter.drawText(QRect(kMargin, 30, kContentWidth, 22), Qt::AlignLeft,
                         QStringLiteral("Evidence pack"));
        setTextSize(painter, 11);
        painter.drawText(QRect(kMargin, 54, kContentWidth, 16), Qt::AlignLeft,
                         qText(report_.title));
        int top = paintHeading(painter, 82, "Times");
        top = paintLines(painter, top, report_.times);
        top = paintHeading(painter, top, "Place");
        top = paintLines(painter, top, report_.place);
        // The map fills the space above the footer up to 320 points, and is never shorter than 60
        // even when the lines above run long.
        const int mapHeight = std::min(320, kFooterTop - top - 40);
        QRect box(kMargin, top, kContentWidth, std::max(mapHeight, 60));
        if (!report_.map.isNull()) painter.drawImage(box, report_.map);
        // The frame is drawn even when there is no map image.
        painter.drawRect(box);
        setTextSize(painter, 7);
        painter.drawText(QRect(kMargin, box.bottom() + 4, kContentWidth, 12), Qt::AlignLeft,
                         qText(report_.mapNote));
    }

    void paintStills(QPainter& painter) const {
        int top = paintHeading(painter, 30, "Cameras at the event moment");
        if (report_.stills.empty()) {
            setTextSize(painter, 8);
            painter.drawText(QRect(kMargin, top, kContentWidth, kLineHeight), Qt::AlignLeft,
                             QStringLiteral("No camera has a picture at the event moment."));
            return;
        }
        // A 2x2 grid: i % 2 picks the column and i / 2 the row, and stills past the fourth are not
        // drawn.
        const int cellWidth = kContentWidth / 2, cellHeight = (kFooterTop - top) / 2;
        for (size_t i = 0; i < report_.stills.size() && i < 4; ++i) {
            PrintRect cell{kMargin + int(i % 2) * cellWidth, top + int(i / 2) * cellHeight,
                           kMargin + int(i % 2 + 1) * cellWidth, top + int(i / 2 + 1) * cellHeight};
            paintStill(painter, cell, report_.stills[i]);
        }
    }

    void paintStill(QPainter& painter, const PrintRect& cell, const PrintFrameInfo& info) const {
        setTextSize(painter, 8, true);
        painter.drawText(QRect(cell.left + 20, cell.top, cell.width() - 40, kLineHeight),
                         Qt::AlignLeft, qText(channelName(info.camera, texts_)));
        PrintRect picture = pictureRect(cell, info.width, info.height);
        // Moves the picture down below the camera's name.
        picture.top += kLineHeight - 6, picture.bottom += kLineHeight - 6;
        // QRect built from QPoint corners includes both corners, hence the -1.
        QRect target(QPoint(picture.left, picture.top),
                     QPoint(picture.right - 1, picture.bottom - 1));
        // Draws only when the buffer holds width x height x 3 bytes in tightly packed rows;
        // otherwise only the frame appears.
        if (info.width > 0 && info.height > 0 &&
            info.bgr.size() >= size_t(info.width) * size_t(info.height) * 3)
            painter.drawImage(target, QImage(info.bgr.data(), info.width, info.height,
                                             info.width * 3, QImage::Format_BGR888));
        painter.drawRect(target);
        std::vector<PrintLine> lines =
            frameDataLines(info, report_.carPulseType, texts_, {}, report_.gpsOffsetMs);
        setTextSize(painter, 6);
        int y = target.bottom() + 4;
        for (const PrintLine& line : lines) {
            // Stops the text lines at the cell's bottom so they do not run into the next cell.
            if (y + 9 > cell.bottom) break;
            painter.drawText(QRect(target.left(), y, target.width(), 9), Qt::AlignLeft,
                             qText(line.label + (line.label.empty() ? "" : " ") + line.value));
            y += 9;
        }
    }

    void paintMotion(QPainter& painter) const {
        int top = paintHeading(painter, 30, "G-sensor around the event");
        QRect bounds(kMargin, top, kContentWidth, 240);
        if (!report_.graph.empty()) {
            GSensorData data;
            // The graph is rebuilt from the report's samples, with the cursor placed at the event
            // moment.
            data.fill(report_.graph, GSensorSource::Log);
            data.setZoomLevel(GSensorData::kDefaultZoomLevel);
            data.SetCursorTime(report_.eventMs);
            GSensorGraphStyle style;
            style.background = Qt::white;
            style.grid = QColor(200, 200, 200);
            style.frame = Qt::black;
            style.labels = Qt::black;
            style.cursor = QColor(255, 128, 0);
            style.cursorLabel = Qt::white;
            style.font = QFont("DejaVu Sans");
            style.font.setPixelSize(7);
            // Save and restore keep the graph's pen and font changes away from the table.
            painter.save();
            CGSensorGraph::drawBase(painter, bounds, data, style);
            CGSensorGraph::drawCursor(painter, bounds, data, style);
            painter.restore();
        }
        painter.drawRect(bounds);
        top = paintHeading(painter, bounds.bottom() + 16, "Speed and signals around the event");
        paintTable(painter, top);
    }

    void paintTable(QPainter& painter, int top) const {
        if (report_.signalTable.empty()) return;
        const size_t columns = report_.signalTable.front().size();
        const int firstWidth = 110;
        // The first row sets the column count. The first column is 110 points wide and the rest
        // share the remainder, so 5 columns gives (535 - 110) / 4 = 106 each.
        const int width = columns > 1 ? (kContentWidth - firstWidth) / int(columns - 1) : 0;
        // Rows that would reach the footer are dropped, and row 0 is set in bold.
        for (size_t row = 0; row < report_.signalTable.size() && top + kLineHeight < kFooterTop;
             ++row, top += kLineHeight) {
            setTextSize(painter, 7, row == 0);
            int left = kMargin;
            for (size_t column = 0; column < report_.signalTable[row].size(); ++column) {
                const int cellWidth = column == 0 ? firstWidth : width;
                painter.drawText(QRect(left, top, cellWidth, kLineHeight), Qt::AlignLeft,
                                 qText(report_.signalTable[row][column]));
                left += cellWidth;
            }
        }
    }

    void paintHashes(QPainter& painter, int hashPage) const {
        paintHeading(painter, 30, "Files of the pack and their SHA-256");
        setTextSize(painter, 7);
        painter.drawText(QRect(kMargin, 52, kContentWidth, 20), Qt::AlignLeft | Qt::TextWordWrap,
                         QStringLiteral("Each line as sha256sum prints it; SHA256SUMS holds the "
                                        "same list, signed in SHA256SUMS.sig."));
        std::vector<std::string> lines;
        for (const ManifestEntry& entry : report_.files)
            lines.push_back(entry.sha256 + "  " + entry.relative);
        // The blank line separates the digests from the notes, and hashLineCount counts it.
        lines.emplace_back();
        lines.insert(lines.end(), report_.notes.begin(), report_.notes.end());
        setTextSize(painter, 5, false, true);
        // Digest page n shows lines n x 101 up to the next 101.
        const size_t first = size_t(hashPage) * kHashLinesPerPage;
        int y = kHashesTop;
        for (size_t i = first; i < lines.size() && i < first + kHashLinesPerPage; ++i) {
            painter.drawText(QRect(kMargin, y, kContentWidth, kHashLineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, qText(lines[i]));
            y += kHashLineHeight;
        }
    }

    // Every page gets the signer's fingerprint and "Page n of m".
    void paintFooter(QPainter& painter, int page) const {
        painter.drawLine(kMargin, kFooterTop, kPageWidth - kMargin, kFooterTop);
        setTextSize(painter, 6, false, true);
        painter.drawText(QRect(kMargin, kFooterTop + 4, kContentWidth, 9), Qt::AlignLeft,
                         qText("Signer key fingerprint (SHA-256): " + report_.fingerprint));
        setTextSize(painter, 7);
        painter.drawText(QRect(kMargin, kFooterTop + 16, kContentWidth, 10), Qt::AlignRight,
                         qText("Page " + std::to_string(page) + " of " + std::to_string(count())));
    }

    const EvidenceReport& report_;
    const LanguageTable& texts_;
};

// Unlike the worker's own finish, this one leaves the status text alone.
int finish(WorkerHost& host, int code) {
    host.finished(code);
    return code;
}

}  // namespace

int writeEvidenceReport(const std::string& path, const EvidenceReport& report,
                        const LanguageTable& texts, WorkerHost& host, FileError& error) {
    ReportPages pages(report, texts);
    host.setProgressRange(0, pages.count());
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(qText("Evidence pack: " + report.title));
        pdf.setCreator(QStringLiteral("Drivlook"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Portrait);
        pdf.setResolution(300);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            error = {path, "the PDF could not be started"};
            return finish(host, kExportFailed);
        }
        // The viewport covers the device pixels at 300 dpi and the window covers A4 in points, so
        // all drawing above uses points.
        painter.setViewport(0, 0, pdf.width(), pdf.height());
        painter.setWindow(0, 0, kPageWidth, kPageHeight);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int page = 1; page <= pages.count(); ++page) {
            if (host.cancelRequested()) {
                // The painter is ended before returning, and a cancel never reaches the file at
                // path.
                painter.end();
                return finish(host, kExportCancelled);
            }
            // The first page already exists when painting begins, so a new page is added only from
            // the second page on.
            if (page > 1) pdf.newPage();
            pages.paint(painter, page);
            host.setProgressPos(page);
        }
        if (!painter.end()) {
            error = {path, "the PDF could not be finished"};
            return finish(host, kExportFailed);
        }
    }
    // Path is written only after the PDF has been completed.
    error = ReplacingFile::writeWhole(path, std::string(bytes.constData(), size_t(bytes.size())));
    return finish(host, error.empty() ? kExportDone : kExportFailed);
}

}  // namespace dl
