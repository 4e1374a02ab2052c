/*
 * Draws the G-sensor graph in layers inside a fixed geometry: plotRect sets the plot area above a
 * label row, and xOfTime and timeAtX map between play time and x across the data's first-to-last
 * span. drawBase paints the background, the time labels, the clipped grid, the three axis curves
 * and the markers. drawCursor adds the cursor line over that afterwards. Each painting method
 * saves and restores the painter, so callers keep their own state.
 */
#include "drawing/CGSensorGraph.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/TimeText.h"
#include "platform/Trace.h"

namespace dl {

namespace {

constexpr const char* kNoTimeText = "0000.00.00 00:00:00";

// Without a DisplayFormat the plain stampText of the milliseconds is used.
std::string timeLabel(int64_t timeMs, const GSensorGraphStyle& style) {
    return style.format ? style.format->stampText(stampOf(timeMs)) : stampText(timeMs);
}

float axisValue(const GSample& sample, int axis) {
    return axis == 0 ? sample.x : (axis == 1 ? sample.y : sample.z);
}

// Maps upperLimit to plot.top() and lowerLimit to plot.top() + height, so larger values sit
// higher.
double yOfValue(float value, const QRect& plot, const GSensorData& data) {
    double range = data.upperLimit() - data.lowerLimit();
    return plot.top() + (data.upperLimit() - value) / range * plot.height();
}

}  // namespace

// Example: bounds 0,0 200x100 give a plot from (1,1) to (197,82). plotPixels reaches (198,83), and
// the label row drawTimeLabels uses covers y 84..99.
QRect CGSensorGraph::plotRect(const QRect& bounds) {
    return bounds.adjusted(1, 1, -2, -kLabelRowPx - 1);
}

QRect CGSensorGraph::plotPixels(const QRect& bounds) {
    // A one-pixel frame around a rectangle covers one column and one row beyond it.
    return plotRect(bounds).adjusted(0, 0, 1, 1);
}

double CGSensorGraph::xOfTime(int64_t timeMs, const QRect& bounds, const GSensorData& data) {
    QRect plot = plotRect(bounds);
    int64_t span = data.lastTimeMs() - data.firstTimeMs();
    // With no time span (one sample, or none) every point sits at the plot's horizontal centre.
    if (span <= 0) return plot.left() + plot.width() / 2.0;
    // Example: span 0..10000 ms and a plot with left 1 and width 197 put 5000 ms at x 99.5.
    return plot.left() + double(timeMs - data.firstTimeMs()) * plot.width() / double(span);
}

int64_t CGSensorGraph::timeAtX(int x, const QRect& bounds, const GSensorData& data) {
    QRect plot = plotRect(bounds);
    int64_t span = data.lastTimeMs() - data.firstTimeMs();
    // The inverse of xOfTime. A zero-width plot or no span gives the first time. Otherwise x is
    // clamped into the plot and the result is rounded to the nearest millisecond.
    if (plot.width() <= 0 || span <= 0) return data.firstTimeMs();
    int offset = std::clamp(x - plot.left(), 0, plot.width());
    return data.firstTimeMs() + int64_t(double(offset) * double(span) / plot.width() + 0.5);
}

void CGSensorGraph::drawBase(QPainter& painter, const QRect& bounds, const GSensorData& data,
                             const GSensorGraphStyle& style) {
    painter.save();
    painter.setFont(style.font);
    painter.fillRect(bounds, style.background);
    QRect plot = plotRect(bounds);
    // The time labels are drawn before the clip is set because they lie below the plot.
    drawTimeLabels(painter, bounds, data, style);
    // Lines, labels and markers of any zoom level stay inside the plot and its frame.
    painter.setClipRect(plotPixels(bounds));
    drawGrid(painter, plot, data, style);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The axes are drawn Z, Y, X, so the X curve ends up on top. Anti-aliasing is on only for the
    // curves, which keeps the grid and markers pixel-sharp.
    drawAxis(painter, bounds, data, 2, style.zLine);
    drawAxis(painter, bounds, data, 1, style.yLine);
    drawAxis(painter, bounds, data, 0, style.xLine);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawMarkers(painter, bounds, data, style);
    painter.restore();
}

void CGSensorGraph::drawGrid(QPainter& painter, const QRect& plot, const GSensorData& data,
                             const GSensorGraphStyle& style) {
    painter.setPen(QPen(style.grid, 1, Qt::DotLine));
    // One horizontal division per unit of the value range. For example, limits 2 and -2 give 4
    // steps, three dotted lines inside, and labels 2, 1, 0, -1, -2.
    int steps = static_cast<int>(data.upperLimit() - data.lowerLimit());
    for (int i = 1; i < steps; ++i) {
        int y = plot.top() + plot.height() * i / steps;
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    for (int quarter = 1; quarter <= 3; ++quarter) {
        int x = plot.left() + plot.width() * quarter / 4;
        painter.drawLine(x, plot.top(), x, plot.bottom());
    }
    painter.setPen(QPen(style.frame, 1));
    painter.drawRect(plot);
    QFontMetrics metrics(style.font);
    painter.setPen(style.labels);
    for (int i = 0; i <= steps; ++i) {
        int y = plot.top() + plot.height() * i / steps;
        QString label = QString::number(data.upperLimit() - i, 'f', 0);
        // The top label drops by its ascent to sit inside the frame. Middle labels are centred on
        // their line, and the bottom label rises 2 px above the bottom edge.
        if (i == 0)
            y += metrics.ascent();
        else if (i < steps)
            y += metrics.ascent() / 2;
        else
            y -= 2;
        painter.drawText(plot.left() + 3, y, label);
    }
}

void CGSensorGraph::drawTimeLabels(QPainter& painter, const QRect& bounds, const GSensorData& data,
                                   const GSensorGraphStyle& style) {
    // With no data both ends show the all-zero placeholder instead of a time.
    QString first =
        data.empty() ? kNoTimeText : QString::fromStdString(timeLabel(data.firstTimeMs(), style));
    QString last =
        data.empty() ? kNoTimeText : QString::fromStdString(timeLabel(data.lastTimeMs(), style));
    QRect row(bounds.left() + 2, bounds.bottom() - kLabelRowPx + 1, bounds.width() - 4,
              kLabelRowPx);
    painter.setPen(style.labels);
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, first);
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, last);
}

void CGSensorGraph::drawAxis(QPainter& painter, const QRect& bounds, const GSensorData& data,
                             int axis, const QColor& colour) {
    static const char* const kNullTexts[] = {"Draw X : null gsdata", "Draw Y : null gsdata",
                                             "Draw Z : null gsdata"};
    if (data.empty()) {
        // The trace fires only for data that has been rebuilt, so repeated paints of the same
        // empty data stay quiet.
        if (data.rebuilt) DL_TRACE("%s", kNullTexts[axis]);
        return;
    }
    QRect plot = plotRect(bounds);
    QPainterPath path;
    for (const auto& run : data.lineRuns()) {
        for (size_t i = 0; i < run.size(); ++i) {
            const GSample& sample = data.samples()[run[i]];
            QPointF point(xOfTime(sample.timeMs, bounds, data),
                          yOfValue(axisValue(sample, axis), plot, data));
            // Each run opens its own subpath, so gaps between runs stay unjoined.
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
    }
    painter.setPen(QPen(colour, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void CGSensorGraph::drawMarkers(QPainter& painter, const QRect& bounds, const GSensorData& data,
                                const GSensorGraphStyle& style) {
    QRect plot = plotRect(bounds);
    // Markers sit on a baseline one pixel above the plot's bottom edge.
    int base = plot.bottom() - 1;
    painter.setPen(style.labels);
    std::vector<int> drawn = data.drawnSamples();
    for (size_t i = 0; i < drawn.size(); ++i) {
        const GSample& sample = data.samples()[drawn[i]];
        int x = static_cast<int>(xOfTime(sample.timeMs, bounds, data));
        if (data.source() == GSensorSource::Log) {
            // Log data marks only flagged samples, each with a 6x6 diamond at the top of the plot,
            // and skips the kind brackets below.
            if (!sample.flagged) continue;
            QPolygon diamond({{x, plot.top() + 2},
                              {x + 3, plot.top() + 5},
                              {x, plot.top() + 8},
                              {x - 3, plot.top() + 5}});
            painter.setBrush(style.cursor);
            painter.drawPolygon(diamond);
            continue;
        }
        if (sample.kind == 2 || sample.kind == 3) painter.drawPoint(x, base);
        // At each change of kind between neighbouring drawn samples, two brackets are drawn: one
        // opening right at the new sample and a mirrored one closing left at the previous sample.
        if (i == 0 || data.samples()[drawn[i - 1]].kind == sample.kind) continue;
        // A kind change: the new run opens to the right, the previous one closes to the left.
        int previousX =
            static_cast<int>(xOfTime(data.samples()[drawn[i - 1]].timeMs, bounds, data));
        painter.drawLine(x, base - 9, x, base);
        painter.drawLine(x, base - 9, x + 7, base - 9);
        painter.drawLine(x, base, x + 9, base);
        painter.drawLine(previousX, base - 9, previousX, base);
        painter.drawLine(previousX - 7, base - 9, previousX, base - 9);
        painter.drawLine(previousX - 9, base, previousX, base);
    }
    // Resets the brush that the log diamonds set.
    painter.setBrush(Qt::NoBrush);
}

void CGSensorGraph::drawCursor(QPainter& painter, const QRect& bounds, const GSensorData& data,
                               const GSensorGraphStyle& style) {
    int cursor = data.cursor();
    if (cursor < 0 || cursor >= static_cast<int>(data.samples().size())) return;
    QRect plot = plotRect(bounds);
    int64_t timeMs = data.samples()[cursor].timeMs;
    int x = static_cast<int>(xOfTime(timeMs, bounds, data));
    // A cursor whose sample falls outside the plot's columns draws nothing.
    if (x < plot.left() || x > plot.right()) return;
    painter.save();
    painter.setClipRect(plotPixels(bounds));
    painter.setPen(QPen(style.cursor, 1));
    painter.drawLine(x, plot.top(), x, plot.bottom());
    // The time label is shown only when the cursor is more than 60 px from both plot edges.
    if (x - plot.left() > kCursorLabelEdgePx && plot.right() - x > kCursorLabelEdgePx) {
        painter.setFont(style.font);
        QString label = QString::fromStdString(timeLabel(timeMs, style));
        QFontMetrics metrics(style.font);
        QRect box(0, 0, metrics.horizontalAdvance(label) + 8, metrics.height() + 2);
        box.moveTop(plot.top() + 3);
        // Beside the cursor where there is room, else against the nearer edge of the plot.
        int left = x + box.width() + 6 < plot.right() ? x + 4 : x - box.width() - 4;
        // Example: plot right 197, box width 100 and cursor at 120 fail the right-hand test (226 ≥
        // 197). The box then goes left, at 16, which the clamp to [plot.left()+1, 97] keeps.
        box.moveLeft(std::max(plot.left() + 1, std::min(left, plot.right() - box.width())));
        painter.fillRect(box, style.labels);
        painter.setPen(style.cursorLabel);
        painter.drawText(box, Qt::AlignCenter, label);
    }
    painter.restore();
}

}  // namespace dl
