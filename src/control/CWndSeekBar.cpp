#include "control/CWndSeekBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace dl {

namespace {

constexpr int kMarginPx = 4;
const QColor kTrack(0x20, 0x24, 0x2a);
const QColor kRecorded(0x4a, 0x5a, 0x6e);
const QColor kPlayed(0x6f, 0x9c, 0xd0);
const QColor kCursor(255, 255, 0);

}  // namespace

int64_t seekBarTimeAtX(int x, int width, const DriveTimeline& timeline) {
    if (timeline.empty() || width <= 1) return timeline.beginMs;
    const int clamped = std::clamp(x, 0, width - 1);
    return timeline.beginMs + (timeline.endMs - timeline.beginMs) * clamped / (width - 1);
}

int seekBarXOfTime(int64_t timeMs, int width, const DriveTimeline& timeline) {
    if (timeline.empty() || width <= 1) return 0;
    const int64_t clamped = std::clamp(timeMs, timeline.beginMs, timeline.endMs);
    return int((clamped - timeline.beginMs) * (width - 1) / (timeline.endMs - timeline.beginMs));
}

CWndSeekBar::CWndSeekBar(QWidget* parent) : QWidget(parent) {
    setObjectName("seekBar");
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void CWndSeekBar::setTimeline(const DriveTimeline& timeline) {
    timeline_ = timeline;
    setEnabled(!timeline_.empty());
    update();
}

void CWndSeekBar::setPlayTime(int64_t timeMs) {
    if (timeMs == playTimeMs_) return;
    const QRect area = track();
    const int before = seekBarXOfTime(playTimeMs_, area.width(), timeline_);
    playTimeMs_ = timeMs;
    if (seekBarXOfTime(playTimeMs_, area.width(), timeline_) != before) update();
}

int CWndSeekBar::xOfTime(int64_t timeMs) const {
    const QRect area = track();
    return area.left() + seekBarXOfTime(timeMs, area.width(), timeline_);
}

QRect CWndSeekBar::track() const {
    return rect().adjusted(kMarginPx, kMarginPx, -kMarginPx, -kMarginPx);
}

void CWndSeekBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = track();
    painter.fillRect(area, kTrack);
    if (timeline_.empty()) return;
    const int cursor = xOfTime(playTimeMs_);
    // Recorded stretches; a gap between a group's files stays dark.
    for (const DriveTimeline::Span& span : timeline_.recorded) {
        const int from = xOfTime(span.beginMs);
        const int to = xOfTime(span.endMs);
        const QRect recorded(from, area.top(), std::max(to - from, 1), area.height());
        painter.fillRect(recorded, kRecorded);
        painter.fillRect(recorded.intersected(
                             QRect(area.left(), area.top(), cursor - area.left(), area.height())),
                         kPlayed);
    }
    painter.fillRect(QRect(cursor - 1, rect().top(), 3, rect().height()), kCursor);
}

void CWndSeekBar::seekTo(int x) {
    const QRect area = track();
    const int64_t timeMs = seekBarTimeAtX(x - area.left(), area.width(), timeline_);
    setPlayTime(timeMs);
    emit seekRequested(timeMs);
}

void CWndSeekBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || timeline_.empty()) return;
    dragging_ = true;
    emit seekStarted();
    seekTo(event->position().toPoint().x());
}

void CWndSeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) seekTo(event->position().toPoint().x());
}

void CWndSeekBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragging_ = false;
    seekTo(event->position().toPoint().x());
    emit seekFinished();
}

}  // namespace dl
