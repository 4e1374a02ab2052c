/*
 * Draws a card's timeline rows as coloured bars under a zoomable, pannable time window, and turns
 * wheel, drag, click, key and tooltip events into changes of that window or into a placeClicked
 * signal. Every conversion between pixels and times goes through plotRect and window_, so
 * painting, hit testing and tooltips share one mapping. setTimeline resets the window to the whole
 * timeline, and clear empties the cursor and marks but keeps the titles. Painting runs rows, axis,
 * cursor, marks, so the cursor line lies over the bars.
 */
#include "control/cardsearch/CoverageTimelineView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "cardsearch/CardSearch.h"
#include "platform/SystemTime.h"

namespace dl {
namespace {

constexpr int kTitleWidth = 84;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 6;
constexpr int kMarkHeight = 8;
// The space above the rows holds the mark triangles plus 4 pixels, so kTop is 12.
constexpr int kTop = 4 + kMarkHeight;
constexpr int kAxisHeight = 26;
// A press must move this many pixels sideways before it counts as a drag, so small jitter during a
// click still clicks.
constexpr int kDragPixels = 4;
// Factor handed to window_.zoom per wheel notch: two notches give 0.64, and one notch the other
// way gives 1.25.
constexpr double kZoomPerNotch = 0.8;

QString hourMinuteText(int64_t timeMs, bool withSeconds, bool withDate) {
    // A moment that cannot be converted is labelled from a zero-initialised SYSTEMTIME instead of
    // failing; the date prefix is "MM.DD ".
    SYSTEMTIME t = systemTimeFromLocalMillis(timeMs).value_or(SYSTEMTIME{});
    QString time = withSeconds ? QString::asprintf("%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond)
                               : QString::asprintf("%02d:%02d", t.wHour, t.wMinute);
    if (!withDate) return time;
    return QString::asprintf("%02d.%02d ", t.wMonth, t.wDay) + time;
}

// Offset of local time from play milliseconds' UTC base, so that labels fall on local
// whole hours and days.
int64_t localOffsetMs(int64_t timeMs) {
    // The offset in minutes at that second becomes milliseconds; for example, 120 minutes gives
    // 7,200,000.
    return int64_t(localUtcOffsetMinutes(std::time_t(timeMs / 1000))) * 60000;
}

}  // namespace

CoverageTimelineView::CoverageTimelineView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The height fits the mark strip, every row with its gap, and the axis.
    setMinimumHeight(kTop + kTimelineRowCount * (kRowHeight + kRowGap) + kAxisHeight);
}

void CoverageTimelineView::setTimeline(CardTimeline timeline,
                                       std::array<QString, kTimelineRowCount> titles,
                                       std::vector<QString> sourceNames) {
    timeline_ = std::move(timeline);
    titles_ = std::move(titles);
    sourceNames_ = std::move(sourceNames);
    // The window is reset to the new timeline's full span, so a previous zoom is not carried over.
    window_.showAll(timeline_.beginMs, timeline_.endMs);
    update();
}

void CoverageTimelineView::clear() {
    cursorMs_.reset();
    marksMs_.clear();
    // The timeline is empty, and the window goes to its bounds, while the current titles are
    // reused.
    setTimeline(CardTimeline{}, titles_, {});
}

void CoverageTimelineView::setMarks(std::vector<int64_t> timesMs) {
    marksMs_ = std::move(timesMs);
    update();
}

QPoint CoverageTimelineView::markPoint(int64_t timeMs) const {
    return QPoint(xOf(timeMs), plotRect().top() - 2 - kMarkHeight / 2);
}

void CoverageTimelineView::setCursor(std::optional<int64_t> timeMs) {
    // An unchanged cursor skips the repaint.
    if (timeMs == cursorMs_) return;
    cursorMs_ = timeMs;
    update();
}

void CoverageTimelineView::showSpan(int64_t beginMs, int64_t endMs) {
    window_.show(beginMs, endMs);
    update();
}

QRect CoverageTimelineView::plotRect() const {
    // The width is at least 1, so the divisions by it in the window mapping and in describe never
    // see zero; 8 pixels are left as a right margin.
    return QRect(kTitleWidth, kTop, std::max(1, width() - kTitleWidth - 8),
                 kTimelineRowCount * (kRowHeight + kRowGap));
}

QRect CoverageTimelineView::rowRect(TimelineRow row) const {
    QRect plot = plotRect();
    // Rows are stacked at a pitch of kRowHeight + kRowGap = 30, so row 2 starts 60 pixels below
    // the plot top.
    return QRect(plot.left(), plot.top() + int(row) * (kRowHeight + kRowGap), plot.width(),
                 kRowHeight);
}

int CoverageTimelineView::xOf(int64_t timeMs) const {
    QRect plot = plotRect();
    return plot.left() + int(std::lround(window_.xOf(timeMs, plot.width())));
}

int64_t CoverageTimelineView::timeAt(int x) const {
    QRect plot = plotRect();
    return window_.timeAt(x - plot.left(), plot.width());
}

std::optional<TimelineRow> CoverageTimelineView::rowAt(int y) const {
    for (int r = 0; r < kTimelineRowCount; ++r) {
        QRect rect = rowRect(TimelineRow(r));
        // Each row claims 3 pixels of gap above and below it. Row 0 spans 12..35 and takes y
        // 9..38, and row 1 takes 39..68, so the bands never overlap.
        if (y >= rect.top() - kRowGap / 2 && y <= rect.bottom() + kRowGap / 2)
            return TimelineRow(r);
    }
    return std::nullopt;
}

QColor CoverageTimelineView::colourOf(const TimelineSegment& segment) {
    // Damage overrides the colour of the segment's kind.
    if (segment.state == SourceState::Damaged) return QColor(150, 20, 20);
    switch (segment.kind) {
        case SegmentKind::Event:
            return QColor(232, 120, 28);
        case SegmentKind::GpsFix:
            return QColor(58, 160, 78);
        case SegmentKind::GpsLost:
            return QColor(214, 64, 64);
        case SegmentKind::Normal:
            break;
    }
    return QColor(62, 120, 186);
}

void CoverageTimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The plot background is painted first, and the row hairlines reuse the same colour.
    painter.fillRect(plotRect(), backgroundColour());
    for (int r = 0; r < kTimelineRowCount; ++r)
        paintRow(painter, TimelineRow(r));
    paintAxis(painter);
    paintCursor(painter);
    paintMarks(painter);
    if (timeline_.empty) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawText(plotRect(), Qt::AlignCenter, tr("No recordings"));
    }
}

void CoverageTimelineView::paintRow(QPainter& painter, TimelineRow row) {
    QRect box = rowRect(row);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(4, box.top(), kTitleWidth - 8, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, titles_[size_t(row)]);
    // The clip keeps bars that run past the window out of the title column and the other rows.
    painter.setClipRect(box);
    for (const TimelineSegment& segment : timeline_.row(row)) {
        // Only segments wholly outside the window are skipped; partly visible ones are drawn and
        // clipped.
        if (segment.endMs < window_.beginMs() || segment.beginMs > window_.endMs()) continue;
        int left = xOf(segment.beginMs), right = xOf(segment.endMs);
        QColor colour = colourOf(segment);
        if (segment.state == SourceState::Damaged) {
            // A damaged segment is a 3-pixel marker centred on its start, whatever its length.
            painter.fillRect(QRect(left - 1, box.top(), 3, box.height()), colour);
            continue;
        }
        // The +1 counts both end pixels, and the minimum of 1 keeps very short stretches visible.
        QRect bar(left, box.top(), std::max(1, right - left + 1), box.height());
        painter.fillRect(bar, colour);
        if (segment.state == SourceState::Recovered)
            painter.fillRect(bar, QBrush(colour.darker(160), Qt::BDiagPattern));
        // Where one file follows another, a hairline tells them apart.
        if (segment.source >= 0 && bar.width() > 4)
            painter.fillRect(QRect(left, box.top(), 1, box.height()), backgroundColour());
    }
    painter.setClipping(false);
}

void CoverageTimelineView::paintAxis(QPainter& painter) {
    QRect plot = plotRect();
    int base = plot.bottom() + 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(plot.left(), base, plot.right(), base);
    // The step aims at roughly one label per 90 pixels, with at least 2 labels.
    int64_t step = window_.labelStepMs(std::max(2, plot.width() / 90));
    int64_t offset = localOffsetMs(window_.beginMs());
    // The first tick is rounded up to a whole step in local time and then shifted back. For a 1 h
    // step and a +2 h offset, a begin at 10:20 UTC (12:20 local) gives 13:00 local, which is 11:00
    // UTC. The offset taken at the window's begin is used for every tick.
    int64_t first = ((window_.beginMs() + offset + step - 1) / step) * step - offset;
    bool withSeconds = step < 60000;
    // Seconds appear only for steps under a minute, and the date appears when the window or the
    // step reaches more than a day.
    bool withDate = window_.spanMs() > 86400000 || step >= 86400000;
    painter.setPen(palette().color(QPalette::WindowText));
    for (int64_t t = first; t <= window_.endMs(); t += step) {
        int x = xOf(t);
        painter.drawLine(x, base, x, base + 4);
        // Each label is 90 pixels wide, centred on its tick.
        painter.drawText(QRect(x - 45, base + 5, 90, kAxisHeight - 6), Qt::AlignHCenter,
                         hourMinuteText(t, withSeconds, withDate));
    }
}

void CoverageTimelineView::paintCursor(QPainter& painter) {
    // No line is drawn without a cursor, on an empty timeline, or outside the window.
    if (!cursorMs_ || timeline_.empty || *cursorMs_ < window_.beginMs() ||
        *cursorMs_ > window_.endMs())
        return;
    QRect plot = plotRect();
    painter.fillRect(QRect(xOf(*cursorMs_), plot.top(), 2, plot.height()), cursorColour());
}

void CoverageTimelineView::paintMarks(QPainter& painter) {
    QRect plot = plotRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(markColour());
    for (int64_t timeMs : marksMs_) {
        if (timeMs < window_.beginMs() || timeMs > window_.endMs()) continue;
        // Each triangle points down, with its tip 2 pixels above the plot and its base kMarkHeight
        // higher.
        int x = xOf(timeMs), bottom = plot.top() - 2;
        const QPoint triangle[] = {{x - kMarkHeight / 2, bottom - kMarkHeight},
                                   {x + kMarkHeight / 2, bottom - kMarkHeight},
                                   {x, bottom}};
        painter.drawPolygon(triangle, 3);
    }
    painter.restore();
}

void CoverageTimelineView::wheelEvent(QWheelEvent* event) {
    if (timeline_.empty) return;
    // angleDelta counts 120 per standard notch, so smooth devices give fractions: 60 gives 0.5
    // notch and a factor of about 0.894. The zoom centres on the time under the pointer.
    double notches = event->angleDelta().y() / 120.0;
    // Purely horizontal wheel motion is left unaccepted.
    if (notches == 0) return;
    window_.zoom(timeAt(int(event->position().x())), std::pow(kZoomPerNotch, notches));
    update();
    event->accept();
}

void CoverageTimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position().toPoint();
    // The window's begin is kept from the press, so each move pans from the press state instead of
    // adding up per-move steps.
    pressBeginMs_ = window_.beginMs();
}

void CoverageTimelineView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    int dx = event->position().toPoint().x() - pressAt_.x();
    if (std::abs(dx) >= kDragPixels) dragging_ = true;
    if (!dragging_) return;
    // Panning keeps the span, so the time difference depends only on dx. The pan amount moves
    // begin to pressBeginMs_ + delta, whatever earlier moves did.
    int64_t delta = timeAt(pressAt_.x()) - timeAt(pressAt_.x() + dx);
    window_.pan(pressBeginMs_ + delta - window_.beginMs());
    update();
}

void CoverageTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    QPoint at = event->position().toPoint();
    // No click is reported after a drag, on an empty timeline, or when x is outside the plot; only
    // x is tested here, and rowAt judges y.
    if (dragging_ || timeline_.empty || !plotRect().contains(at.x(), plotRect().top())) return;
    if (std::optional<TimelineRow> row = rowAt(at.y())) emit placeClicked(*row, timeAt(at.x()));
}

void CoverageTimelineView::keyPressEvent(QKeyEvent* event) {
    // The keys zoom around the middle of the window, and Left and Right pan by a tenth of the
    // span.
    int64_t middle = window_.beginMs() + window_.spanMs() / 2;
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            window_.zoom(middle, kZoomPerNotch);
            break;
        case Qt::Key_Minus:
            window_.zoom(middle, 1 / kZoomPerNotch);
            break;
        case Qt::Key_Left:
            window_.pan(-window_.spanMs() / 10);
            break;
        case Qt::Key_Right:
            window_.pan(window_.spanMs() / 10);
            break;
        case Qt::Key_Home:
            window_.showAll(timeline_.beginMs, timeline_.endMs);
            break;
        default:
            // Unhandled keys go to the base class, and the return skips the repaint.
            QWidget::keyPressEvent(event);
            return;
    }
    update();
}

bool CoverageTimelineView::event(QEvent* event) {
    // Only ToolTip events are handled here.
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    std::optional<TimelineRow> row = rowAt(help->pos().y());
    QString text;
    if (row && plotRect().contains(help->pos().x(), plotRect().top()))
        text = describe(*row, timeAt(help->pos().x()));
    // An empty text hides any tooltip still showing, so it does not linger over gaps.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    return true;
}

QString CoverageTimelineView::describe(TimelineRow row, int64_t timeMs) const {
    // Half a pixel's time either side, so that short stretches can be pointed at.
    int64_t slack = window_.spanMs() / std::max(1, plotRect().width());
    // The first segment within reach wins when stretches lie closer together than the slack.
    for (const TimelineSegment& segment : timeline_.row(row)) {
        if (timeMs < segment.beginMs - slack || timeMs > segment.endMs + slack) continue;
        QString what = QString::fromLatin1(segmentKindName(segment.kind));
        // Only segments that come from a file (source >= 0) show a state and a file name, and the
        // name is added only for an index inside sourceNames_.
        if (segment.source >= 0) what += QStringLiteral(", ") + sourceStateName(segment.state);
        QString text = titles_[size_t(row)] + QStringLiteral(": ") + what + QStringLiteral("\n") +
                       QString::fromStdString(momentText(segment.beginMs)) + QStringLiteral(" - ") +
                       QString::fromStdString(momentText(segment.endMs));
        if (segment.source >= 0 && size_t(segment.source) < sourceNames_.size())
            text += QStringLiteral("\n") + sourceNames_[size_t(segment.source)];
        return text;
    }
    return {};
}

}  // namespace dl
