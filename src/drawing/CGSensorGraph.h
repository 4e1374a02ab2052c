#pragma once
// Draws the G-sensor graph on any QPainter: the screen control and the printed log report
// use the same drawing.

#include <QColor>
#include <QFont>
#include <QRect>

#include "app/DisplayFormat.h"
#include "playback/GSensorData.h"

class QPainter;

namespace dl {

struct GSensorGraphStyle {
    QColor xLine{255, 0, 0};
    QColor yLine{0, 255, 0};
    QColor zLine{0, 0, 255};
    QColor cursorLabel{30, 30, 30};
    QColor background{50, 50, 50};
    QColor grid{100, 100, 100};
    QColor frame{150, 150, 150};
    QColor labels{200, 200, 200};
    QColor cursor{255, 255, 0};
    QFont font;
    // How the time labels are written; none: the recorder's order on a 24-hour clock.
    const DisplayFormat* format = nullptr;
};

class CGSensorGraph {
  public:
    static constexpr int kLabelRowPx = 16;
    static constexpr int kCursorLabelEdgePx = 60;

    // The plot area inside bounds (the time labels sit below it).
    static QRect plotRect(const QRect& bounds);
    // The pixels the plot paints: its area with the frame around it. Nothing of the plot
    // (lines, grid labels, markers, the cursor and its label) falls outside.
    static QRect plotPixels(const QRect& bounds);
    // Play milliseconds at x inside the plot area of bounds (clamped to the data's span).
    static int64_t timeAtX(int x, const QRect& bounds, const GSensorData& data);
    // x of a time inside the plot area of bounds.
    static double xOfTime(int64_t timeMs, const QRect& bounds, const GSensorData& data);

    // Everything but the cursor.
    static void drawBase(QPainter& painter, const QRect& bounds, const GSensorData& data,
                         const GSensorGraphStyle& style);
    // The cursor line and its label (nothing when no sample is under the cursor).
    static void drawCursor(QPainter& painter, const QRect& bounds, const GSensorData& data,
                           const GSensorGraphStyle& style);

  private:
    static void drawGrid(QPainter& painter, const QRect& plot, const GSensorData& data,
                         const GSensorGraphStyle& style);
    static void drawTimeLabels(QPainter& painter, const QRect& bounds, const GSensorData& data,
                               const GSensorGraphStyle& style);
    static void drawAxis(QPainter& painter, const QRect& bounds, const GSensorData& data, int axis,
                         const QColor& colour);
    static void drawMarkers(QPainter& painter, const QRect& bounds, const GSensorData& data,
                            const GSensorGraphStyle& style);
};

}  // namespace dl
