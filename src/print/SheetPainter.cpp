/*
 * Draws one print page in a fixed A4 logical space: paintPage maps the 595 × 842 window over the
 * device rectangle, draws the page frame, then picks the content by page kind. Log jobs print a
 * report with its G-sensor graph on page 1 and the GPS page after it; other kinds print a frame
 * sheet or a memo picture. The sources footer and the page number come last on every page.
 * sourcesHeight measures the footer from PrintContent::footerText, and every layout subtracts it
 * so that pictures and the map stay clear of it. Recorder times pass through the content's
 * TimeCorrection before they are printed.
 */
#include "print/SheetPainter.h"

#include <QImage>
#include <algorithm>

#include "app/LanguageTable.h"
#include "drawing/CGSensorGraph.h"
#include "export/SourceHashes.h"
#include "formats/LogClock.h"
#include "playback/GSensorData.h"
#include "print/PrintFont.h"

namespace dl {

namespace {

// Sizes are in logical page units; rows of label and value lines step by kLineHeight + 2.
constexpr int kLineHeight = 12;
constexpr int kTextSize = 8;
constexpr int kSourceLineHeight = 6;  // the sources' footer lines
constexpr int kSourceTextSize = 5;

// PrintRect's right and bottom are exclusive while QRect's corner form is inclusive, hence the -1:
// left 10, right 20 gives a QRect of width 10.
QRect qRect(const PrintRect& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

void setTextSize(QPainter& painter, int pixels, bool bold = false, bool monospaced = false) {
    setPrintFont(painter, pixels, bold, monospaced);
}

// Every log record becomes a valid sample carrying its acceleration, time and kind, filled as a
// log source at the report's zoom level.
GSensorData graphData(const std::vector<LogRecord>& records, int zoomLevel) {
    std::vector<GSample> samples;
    samples.reserve(records.size());
    for (const LogRecord& record : records)
        samples.push_back({.valid = 1,
                           .x = record.accelX,
                           .y = record.accelY,
                           .z = record.accelZ,
                           .timeMs = record.time,
                           .kind = record.recordKind});
    GSensorData data;
    data.fill(std::move(samples), GSensorSource::Log);
    data.setZoomLevel(zoomLevel);
    return data;
}

}  // namespace

void SheetPainter::paintPage(QPainter& painter, int page, const QRect& target) const {
    painter.save();
    // With a target 2480 dots wide, one logical unit spans about 4.17 dots.
    painter.setViewport(target);
    painter.setWindow(0, 0, kPageWidth, kPageHeight);
    // Transparent mode keeps text from painting a background box over the frame or the pictures.
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A pen of width 0 is cosmetic: one device pixel thick whatever the scale.
    painter.setPen(QPen(Qt::black, 0));
    PrintRect frame = pageFrameRect(kPageWidth, kPageHeight);
    painter.drawRect(qRect(frame));
    // Log jobs show the report on page 1 and the GPS page on every later page.
    if (content_.pageKind == kPrintLog)
        page == 1 ? paintLogReport(painter) : paintGpsPage(painter);
    else
        paintFrameSheet(painter, page);
    paintSources(painter);
    setTextSize(painter, kTextSize);
    QRect numberBox(0, pageNumberBaseline(kPageHeight), kPageWidth, kLineHeight);
    painter.drawText(numberBox, Qt::AlignHCenter | Qt::AlignTop,
                     qText(pageNumberText(page, model_.pageCount())));
    // Restoring undoes the viewport, window and fonts, so the next page starts from the caller's
    // painter state.
    painter.restore();
}

std::string PrintContent::footerText() const {
    // Without sources the sources part is empty; withTimeNotes joins the correction's note to it.
    return withTimeNotes(sources.empty() ? std::string() : sourcesText(sources), {timeCorrection});
}

int SheetPainter::sourcesHeight() const {
    const std::string text = content_.footerText();
    // An empty footer reserves no space and never reaches text.back() below.
    if (text.empty()) return 0;
    // The newlines plus one for an unterminated last line: "a\nb" and "a\nb\n" both count 2,
    // giving a height of 2 × 6 + 4 = 16.
    const auto lines = std::count(text.begin(), text.end(), '\n') + (text.back() != '\n' ? 1 : 0);
    return int(lines) * kSourceLineHeight + 4;
}

int SheetPainter::paintSources(QPainter& painter) const {
    int height = sourcesHeight();
    if (height == 0) return 0;
    PrintRect frame = pageFrameRect(kPageWidth, kPageHeight);
    setTextSize(painter, kSourceTextSize, false, true);  // digests in a monospaced font
    // The first line starts 2 units below the top of the reserved block, which sits at the bottom
    // of the page frame.
    int y = frame.bottom - height + 2;
    const std::string text = content_.footerText();
    for (size_t start = 0; start < text.size(); y += kSourceLineHeight) {
        // find gives npos on the last line; clamping to the size takes the rest of the text.
        const size_t end = std::min(text.find('\n', start), text.size());
        painter.drawText(QRect(frame.left + 6, y, frame.width() - 12, kSourceLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, qText(text.substr(start, end - start)));
        // Steps past the newline; after the last line start passes the size, so a trailing newline
        // adds no empty line.
        start = end + 1;
    }
    return height;
}

void SheetPainter::paintHeader(QPainter& painter) const {
    PrintRect frame = pageFrameRect(kPageWidth, kPageHeight);
    setTextSize(painter, 14, true);
    painter.drawText(QRect(frame.left, frame.top + 6, frame.width(), 20), Qt::AlignHCenter,
                     qText(model_.title));
    setTextSize(painter, kTextSize);
    painter.drawText(QRect(frame.left + 20, frame.top + 30, frame.width() - 40, kLineHeight),
                     Qt::AlignLeft, qText(model_.comment));
}

void SheetPainter::paintFrameSheet(QPainter& painter, int page) const {
    std::vector<int> frames = model_.framesOnPage(page);
    // A memo page holds only the first listed picture, filling the frame above the footer, with no
    // header and no text lines.
    if (content_.pageKind == kPrintMemo) {
        PrintRect cell = pageFrameRect(kPageWidth, kPageHeight - sourcesHeight());
        if (!frames.empty()) paintCell(painter, cell, content_.frames[size_t(frames.front())]);
        return;
    }
    paintHeader(painter);
    std::vector<PrintRect> cells =
        frameCells(model_.framesPerPage(), kPageWidth, kPageHeight - sourcesHeight());
    // Frames beyond the number of cells are not drawn.
    for (size_t i = 0; i < frames.size() && i < cells.size(); ++i)
        paintCell(painter, cells[i], content_.frames[size_t(frames[i])]);
}

void SheetPainter::paintCell(QPainter& painter, const PrintRect& cell,
                             const PrintFrameInfo& info) const {
    PrintRect picture = pictureRect(cell, info.width, info.height);
    // The image is drawn only when the buffer holds at least width × height × 3 bytes (640 × 360
    // needs 691200); otherwise only the outline is drawn.
    if (!info.bgr.empty() && info.width > 0 && info.height > 0 &&
        info.bgr.size() >= size_t(info.width) * size_t(info.height) * 3) {
        // The QImage wraps the buffer without copying; rows are packed, three bytes per pixel.
        QImage image(info.bgr.data(), info.width, info.height, info.width * 3,
                     QImage::Format_BGR888);
        painter.drawImage(qRect(picture), image);
    }
    painter.drawRect(qRect(picture));
    // Memo cells get no camera name and no data lines.
    if (content_.pageKind == kPrintMemo) return;
    // The camera's name above its picture: the cameras' files share their names.
    setTextSize(painter, kTextSize, true);
    painter.drawText(QRect(picture.left, cell.top + 6, picture.width(), kLineHeight), Qt::AlignLeft,
                     qText(channelName(info.camera, texts_)));
    // The data lines start 8 units under the picture, with times corrected and the GPS offset
    // applied by frameDataLines.
    paintLines(painter, picture.left, picture.bottom + 8, picture.width(),
               frameDataLines(info, content_.carPulseType, texts_, content_.timeCorrection,
                              content_.gpsOffsetMs, content_.format));
}

void SheetPainter::paintLines(QPainter& painter, int left, int top, int width,
                              const std::vector<PrintLine>& lines) const {
    setTextSize(painter, kTextSize);
    // Labels take two fifths of the width: 535 units give 214 for labels and 321 for values.
    int labelWidth = width * 2 / 5;
    int y = top;
    for (const PrintLine& line : lines) {
        // A line without a label spends the full width on its value.
        if (line.label.empty()) {
            painter.drawText(QRect(left, y, width, kLineHeight), Qt::AlignLeft, qText(line.value));
        } else {
            painter.drawText(QRect(left, y, labelWidth, kLineHeight), Qt::AlignLeft,
                             qText(line.label));
            painter.drawText(QRect(left + labelWidth, y, width - labelWidth, kLineHeight),
                             Qt::AlignLeft, qText(line.value));
        }
        y += kLineHeight + 2;
    }
}

void SheetPainter::paintLogReport(QPainter& painter) const {
    PrintRect frame = pageFrameRect(kPageWidth, kPageHeight);
    std::vector<PrintLine> lines = logReportLines(shownLog(), content_.printTimeMs, model_.title,
                                                  model_.comment, texts_, content_.format);
    setTextSize(painter, 16, true);
    painter.drawText(QRect(frame.left, frame.top + 10, frame.width(), 24), Qt::AlignHCenter,
                     qText(lines.front().label));
    // The first line is the report's heading, drawn large above; the rest follow as label and
    // value rows.
    lines.erase(lines.begin());
    paintLines(painter, frame.left + 30, frame.top + 50, frame.width() - 60, lines);
    // The graph heading sits 20 units under the last row: 10 rows put it 50 + 10 × 14 + 20 = 210
    // units below the frame top.
    int graphTop = frame.top + 50 + int(lines.size()) * (kLineHeight + 2) + 20;
    setTextSize(painter, 10, true);
    std::string heading = texts_.text("GUI", "GSensorGraph", "G-Sensor Graph") + "   " +
                          texts_.text("GUI", "Zoom", "Zoom") + " : " +
                          std::to_string(content_.zoomLevel);
    painter.drawText(QRect(frame.left + 30, graphTop, frame.width() - 60, 16), Qt::AlignLeft,
                     qText(heading));
    paintGraph(painter, QRect(frame.left + 30, graphTop + 20, frame.width() - 60, 260));
}

// The log's records with their recorder times as printed.
std::vector<LogRecord> SheetPainter::shownLog() const {
    // A copy, so content_.log keeps the uncorrected times the GPS page's clock check measures.
    std::vector<LogRecord> records = content_.log;
    if (content_.timeCorrection.applied())
        for (LogRecord& record : records)
            record.time = content_.timeCorrection.apply(record.time);
    return records;
}

void SheetPainter::paintGraph(QPainter& painter, const QRect& bounds) const {
    // With no records the graph area stays empty, though its heading is still drawn.
    if (content_.log.empty()) return;
    GSensorData data = graphData(shownLog(), content_.zoomLevel);
    GSensorGraphStyle style;
    style.background = Qt::white;
    style.grid = QColor(200, 200, 200);
    style.frame = Qt::black;
    style.labels = Qt::black;
    style.font = QFont("DejaVu Sans");
    style.font.setPixelSize(kTextSize);
    style.format = &content_.format;
    // Saving and restoring keeps whatever drawBase changes from reaching the rest of the page.
    painter.save();
    CGSensorGraph::drawBase(painter, bounds, data, style);
    painter.restore();
}

void SheetPainter::paintGpsPage(QPainter& painter) const {
    PrintRect frame = pageFrameRect(kPageWidth, kPageHeight);
    std::optional<LogRecord> record = gpsPageRecord(content_.log);
    // Without a record the page holds only its frame, footer and number.
    if (!record) return;
    record->time = content_.timeCorrection.apply(record->time);
    std::vector<PrintLine> lines = gpsInformationLines(*record, texts_, content_.format);
    // The last line's label becomes the map heading, and the clock check takes its row, measured
    // on the uncorrected log.
    std::string map = lines.back().label;
    lines.pop_back();
    lines.push_back({texts_.text("GUI", "ClockCheck", "Clock against GPS"),
                     clockCheckText(measureLogClock(content_.log))});
    paintLines(painter, frame.left + 30, frame.top + 20, frame.width() - 60, lines);
    // The rows start 20 units below the frame top, so the map heading falls 10 units under the
    // last row.
    int mapTop = frame.top + 30 + int(lines.size()) * (kLineHeight + 2);
    setTextSize(painter, 10, true);
    painter.drawText(QRect(frame.left + 30, mapTop, 200, 16), Qt::AlignLeft, qText(map));
    // The box reaches to 60 units above the frame bottom, minus the footer's height.
    QRect mapBox(frame.left + 30, mapTop + 20, frame.width() - 60,
                 frame.bottom - mapTop - 60 - sourcesHeight());
    painter.drawRect(mapBox);
    paintRoute(painter, mapBox.adjusted(10, 10, -10, -10), *record);
}

// The log's valid positions as a line over the box, the shown record marked.
void SheetPainter::paintRoute(QPainter& painter, const QRect& bounds,
                              const LogRecord& marked) const {
    std::vector<QPointF> points;
    // The starting extremes are inverted so the first valid record sets them; with no valid record
    // minLat stays above maxLat and nothing is drawn.
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const LogRecord& record : content_.log) {
        if (!record.valid) continue;
        minLat = std::min(minLat, record.latitude), maxLat = std::max(maxLat, record.latitude);
        minLon = std::min(minLon, record.longitude), maxLon = std::max(maxLon, record.longitude);
    }
    if (minLat > maxLat) return;
    // One span scales both axes so the route keeps its proportions in degrees, and the 1e-6 floor
    // keeps a single repeated position from dividing by zero; spans of 0.02 in latitude and 0.05
    // in longitude fill the width and 40% of the height.
    double span = std::max({maxLat - minLat, maxLon - minLon, 1e-6});
    auto place = [&](const LogRecord& record) {
        return QPointF(bounds.left() + (record.longitude - minLon) / span * bounds.width(),
                       bounds.bottom() - (record.latitude - minLat) / span * bounds.height());
    };
    for (const LogRecord& record : content_.log)
        if (record.valid) points.push_back(place(record));
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 255), 2));
    painter.drawPolyline(points.data(), int(points.size()));
    // The marker is a red circle of radius 4 on the same scale as the route.
    if (marked.valid) {
        painter.setPen(QPen(Qt::red, 2));
        painter.drawEllipse(place(marked), 4, 4);
    }
    painter.restore();
}

}  // namespace dl
