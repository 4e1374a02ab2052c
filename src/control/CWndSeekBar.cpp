/*
 * Paints a seek bar over a DriveTimeline. A thin motion strip on top shows speed, missing-GPS and
 * G-event columns. Below it come the recorded, played, parked and skipped stretches and a yellow
 * play cursor. seekBarTimeAtX and seekBarXOfTime map linearly between pixel columns of the inset
 * track and milliseconds. A press, drag and release each call seekTo, which moves the cursor and
 * emits seekRequested between seekStarted and seekFinished.
 */
#include "control/CWndSeekBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <span>

namespace dl {

namespace {

constexpr int kMarginPx = 4;
constexpr int kStripPx = 8;
constexpr int kSkippedPx = 3;
// Speeds at or above this fill the strip's full height.
constexpr double kFullStripKmh = 120.0;
const QColor kTrack(0x20, 0x24, 0x2a);
const QColor kRecorded(0x4a, 0x5a, 0x6e);
const QColor kPlayed(0x6f, 0x9c, 0xd0);
const QColor kCursor(255, 255, 0);
const QColor kSpeed(0x3c, 0xb0, 0x4a);
const QColor kNoFix(0x70, 0x70, 0x70);
const QColor kGEvent(0xe0, 0x30, 0x30);
// Semi-transparent, so parked stretches darken the recorded colour beneath instead of hiding it.
const QColor kParked(0x10, 0x12, 0x16, 160);
const QColor kSkipped(0xff, 0x8c, 0x00);

// What the strip shows in one column: the highest speed and whether a G event happened.
struct ColumnMotion {
    // Stays below zero when no sample in the column had a speed of zero or more, which is painted
    // as "no fix".
    double speedKmh = -1;
    bool gEvent = false;
    bool any = false;
};

// Samples must be sorted by timeMs for lower_bound. The window is half-open, from fromMs up to but
// not including toMs.
ColumnMotion motionBetween(std::span<const MotionSample> samples, int64_t fromMs, int64_t toMs) {
    ColumnMotion column;
    auto first = std::lower_bound(samples.begin(), samples.end(), fromMs,
                                  [](const MotionSample& s, int64_t ms) { return s.timeMs < ms; });
    for (auto it = first; it != samples.end() && it->timeMs < toMs; ++it) {
        column.any = true;
        column.speedKmh = std::max(column.speedKmh, double(it->speedKmh));
        column.gEvent = column.gEvent || it->motionG >= kGEventG;
    }
    return column;
}

}  // namespace

int64_t seekBarTimeAtX(int x, int width, const DriveTimeline& timeline) {
    // A width of one pixel or less would divide by zero, so the start time is returned.
    if (timeline.empty() || width <= 1) return timeline.beginMs;
    const int clamped = std::clamp(x, 0, width - 1);
    // With a 0–60000 ms timeline and a width of 601, x = 300 gives 30000 ms. Integer division
    // rounds down.
    return timeline.beginMs + (timeline.endMs - timeline.beginMs) * clamped / (width - 1);
}

int seekBarXOfTime(int64_t timeMs, int width, const DriveTimeline& timeline) {
    if (timeline.empty() || width <= 1) return 0;
    const int64_t clamped = std::clamp(timeMs, timeline.beginMs, timeline.endMs);
    // The inverse mapping: on the same timeline, 30000 ms gives x = 300, and times outside the
    // timeline pin to its ends.
    return int((clamped - timeline.beginMs) * (width - 1) / (timeline.endMs - timeline.beginMs));
}

CWndSeekBar::CWndSeekBar(QWidget* parent) : QWidget(parent) {
    setObjectName("seekBar");
    setMinimumHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void CWndSeekBar::setTimeline(const DriveTimeline& timeline) {
    timeline_ = timeline;
    // A disabled widget gets no mouse input, so an empty timeline cannot be seeked.
    setEnabled(!timeline_.empty());
    update();
}

void CWndSeekBar::setPlayTime(int64_t timeMs) {
    if (timeMs == playTimeMs_) return;
    const QRect area = track();
    // The old cursor column is taken before the time changes, so a repaint happens only when the
    // cursor actually moves a pixel.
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

QRect CWndSeekBar::motionStrip() const {
    const QRect area = track();
    // The strip is at most 8 px high and never more than half the track.
    return {area.left(), area.top(), area.width(), std::min(kStripPx, area.height() / 2)};
}

QRect CWndSeekBar::recordingBar() const {
    const QRect area = track();
    // The recording bar sits under the strip with a one-pixel gap.
    return area.adjusted(0, motionStrip().height() + 1, 0, 0);
}

void CWndSeekBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = recordingBar();
    painter.fillRect(track(), kTrack);
    if (timeline_.empty()) return;
    const int cursor = xOfTime(playTimeMs_);
    // Recorded stretches; a gap between a group's files stays dark.
    for (const DriveTimeline::Span& span : timeline_.recorded) {
        const int from = xOfTime(span.beginMs);
        const int to = xOfTime(span.endMs);
        const QRect recorded(from, area.top(), std::max(to - from, 1), area.height());
        painter.fillRect(recorded, kRecorded);
        // The played colour is the recorded span clipped to the left of the cursor.
        painter.fillRect(recorded.intersected(
                             QRect(area.left(), area.top(), cursor - area.left(), area.height())),
                         kPlayed);
    }
    paintStretches(painter, timeline_.parked, kParked, area.top(), area.height());
    // Skipped stretches are drawn as a 3 px band along the bottom edge of the recording bar.
    paintStretches(painter, timeline_.skipped, kSkipped, area.bottom() - kSkippedPx + 1,
                   kSkippedPx);
    paintMotion(painter);
    // Drawn last, 3 px wide and the full widget height, so it stays visible over every layer.
    painter.fillRect(QRect(cursor - 1, rect().top(), 3, rect().height()), kCursor);
}

void CWndSeekBar::paintStretches(QPainter& painter, const std::vector<DriveTimeline::Span>& spans,
                                 const QColor& colour, int top, int height) const {
    for (const DriveTimeline::Span& span : spans) {
        const int from = xOfTime(span.beginMs);
        const int to = xOfTime(span.endMs);
        painter.fillRect(QRect(from, top, std::max(to - from, 1), height), colour);
    }
}

// One column per point: a green column as high as the speed, grey at the bottom without a
// GPS fix, red over the whole strip where the G-sensor saw an event.
void CWndSeekBar::paintMotion(QPainter& painter) const {
    if (timeline_.motion.empty()) return;
    const QRect strip = motionStrip();
    const int width = strip.width();
    for (int x = 0; x < width; ++x) {
        const int64_t fromMs = seekBarTimeAtX(x, width, timeline_);
        // The last column reaches endMs + 1 so a sample stamped exactly at the end falls into it.
        // The max below keeps at least a 1 ms window when neighbouring columns map to the same
        // millisecond.
        const int64_t toMs =
            x + 1 < width ? seekBarTimeAtX(x + 1, width, timeline_) : timeline_.endMs + 1;
        const ColumnMotion column =
            motionBetween(timeline_.motion, fromMs, std::max(toMs, fromMs + 1));
        if (!column.any) continue;
        const int left = strip.left() + x;
        // A G event wins over everything, then a missing fix, then the speed column.
        if (column.gEvent) {
            painter.fillRect(QRect(left, strip.top(), 1, strip.height()), kGEvent);
        } else if (column.speedKmh < 0) {
            painter.fillRect(QRect(left, strip.bottom(), 1, 1), kNoFix);
        } else {
            const double share = std::min(column.speedKmh, kFullStripKmh) / kFullStripKmh;
            // Rounded to the nearest pixel; 60 km/h in an 8 px strip gives 4 px.
            const int height = int(share * strip.height() + 0.5);
            if (height > 0)
                painter.fillRect(QRect(left, strip.bottom() - height + 1, 1, height), kSpeed);
        }
    }
}

void CWndSeekBar::seekTo(int x) {
    const QRect area = track();
    // Widget x is turned into track x before mapping it to a time.
    const int64_t timeMs = seekBarTimeAtX(x - area.left(), area.width(), timeline_);
    // The cursor moves at once, without waiting for the player to report the new time.
    setPlayTime(timeMs);
    emit seekRequested(timeMs);
}

void CWndSeekBar::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag.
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
    // The release point is seeked too, so the last position is applied before seekFinished.
    seekTo(event->position().toPoint().x());
    emit seekFinished();
}

}  // namespace dl
