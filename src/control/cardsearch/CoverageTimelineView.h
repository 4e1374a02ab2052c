#pragma once
// The coverage timeline on screen: the card's rows (three cameras, the sound, the GPS) as
// coloured stretches over time. The wheel zooms around the pointer from the whole card
// down to seconds, dragging pans, a click reports the row and moment under the pointer,
// and hovering tells what a stretch is. A line marks the moment the viewer shows, and
// small triangles above the rows the moments a search found. Keys: + and -
// zoom, Left and Right pan, Home shows everything.

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "cardsearch/CardTimeline.h"
#include "cardsearch/TimelineWindow.h"

namespace dl {

class CoverageTimelineView : public QWidget {
    Q_OBJECT
  public:
    explicit CoverageTimelineView(QWidget* parent = nullptr);

    // Shows a timeline (the whole card) with the rows' titles and the names of its files.
    void setTimeline(CardTimeline timeline, std::array<QString, kTimelineRowCount> titles,
                     std::vector<QString> sourceNames);
    void clear();
    const CardTimeline& timeline() const { return timeline_; }
    const TimelineWindow& window() const { return window_; }
    // Shows [beginMs, endMs] (zoomed and panned as the wheel and the mouse would).
    void showSpan(int64_t beginMs, int64_t endMs);
    // The moment the viewer shows, marked by a line across the rows (none: no line).
    void setCursor(std::optional<int64_t> timeMs);
    std::optional<int64_t> cursor() const { return cursorMs_; }
    // The moments a search found, marked above the rows.
    void setMarks(std::vector<int64_t> timesMs);
    // Where a mark is drawn: the middle of its triangle.
    QPoint markPoint(int64_t timeMs) const;

    // Where things are drawn, for the pointer and for tests.
    QRect plotRect() const;
    QRect rowRect(TimelineRow row) const;
    int xOf(int64_t timeMs) const;
    int64_t timeAt(int x) const;
    std::optional<TimelineRow> rowAt(int y) const;

    static QColor colourOf(const TimelineSegment& segment);
    static QColor backgroundColour() { return QColor(250, 250, 250); }
    static QColor cursorColour() { return QColor(24, 24, 24); }
    static QColor markColour() { return QColor(128, 40, 160); }

    QSize sizeHint() const override { return {720, 190}; }

  signals:
    // A click on a row at a moment.
    void placeClicked(TimelineRow row, qint64 timeMs);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void paintRow(QPainter& painter, TimelineRow row);
    void paintAxis(QPainter& painter);
    void paintCursor(QPainter& painter);
    void paintMarks(QPainter& painter);
    QString describe(TimelineRow row, int64_t timeMs) const;

    CardTimeline timeline_;
    std::array<QString, kTimelineRowCount> titles_;
    std::vector<QString> sourceNames_;
    TimelineWindow window_;
    std::optional<int64_t> cursorMs_;
    std::vector<int64_t> marksMs_;
    QPoint pressAt_;
    int64_t pressBeginMs_ = 0;
    bool dragging_ = false;
    bool pressed_ = false;
};

}  // namespace dl
