#pragma once
// The seek bar under the video panes: it spans the current drive (an event's span, or a
// normal group's files with the gaps between them left empty), marks the play time, and
// moves the play time where it is clicked or dragged. A strip above it shows the speed
// (green, higher is faster) and G-sensor events (red) along the drive; parked stretches are
// shaded and those played through fast are underlined in orange.

#include <QWidget>
#include <cstdint>

#include "playback/SessionView.h"

namespace dl {

// The play time at a point of a bar of the given width (clamped to the drive's span).
int64_t seekBarTimeAtX(int x, int width, const DriveTimeline& timeline);
// The point of the bar that shows a play time.
int seekBarXOfTime(int64_t timeMs, int width, const DriveTimeline& timeline);

class CWndSeekBar : public QWidget {
    Q_OBJECT
  public:
    explicit CWndSeekBar(QWidget* parent = nullptr);

    void setTimeline(const DriveTimeline& timeline);
    const DriveTimeline& timeline() const { return timeline_; }
    void setPlayTime(int64_t timeMs);
    int64_t playTimeMs() const { return playTimeMs_; }
    // The point of the widget that shows a play time.
    int xOfTime(int64_t timeMs) const;
    QSize sizeHint() const override { return {400, 30}; }
    // The strip of speed and motion, and the bar of recordings under it (widget points).
    QRect motionStrip() const;
    QRect recordingBar() const;

  signals:
    // The user pressed the bar (play rests while it is dragged) and released it.
    void seekStarted();
    void seekFinished();
    // The user clicked or dragged the bar to this play time.
    void seekRequested(int64_t timeMs);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QRect track() const;
    void seekTo(int x);
    void paintMotion(QPainter& painter) const;
    void paintStretches(QPainter& painter, const std::vector<DriveTimeline::Span>& spans,
                        const QColor& colour, int top, int height) const;

    DriveTimeline timeline_;
    int64_t playTimeMs_ = 0;
    bool dragging_ = false;
};

}  // namespace dl
