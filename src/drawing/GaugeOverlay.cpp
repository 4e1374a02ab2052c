/*
 * Paints the playback gauges into one rectangle that gaugeRect derives from the picture. The
 * rectangle holds a speed dial on the left, a G ball on the right and three car-signal lamps
 * centred along its bottom. drawGauges clips to that rectangle and turns on anti-aliasing. It lays
 * out the dial and ball as equal squares above the lamp row and restores the painter afterwards.
 * gaugeReadingsOf copies the values the gauges need out of a frame.
 */
#include "drawing/GaugeOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace dl {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDialTopKmh = 200;  // the dial's full scale (125 mph)
constexpr double kBallRangeG = 1.0;  // the ring's edge
// The dial sweeps 240 degrees, from the lower left (0) to the lower right (full scale).
constexpr double kSweepStartDeg = 210;
constexpr double kSweepDeg = 240;

const QColor kFace(0, 0, 0, 150);
const QColor kRim(220, 220, 220);
const QColor kNeedle(255, 80, 40);
const QColor kLampOff(90, 90, 90, 200);

// Angles run counter-clockwise from the right. The y term is subtracted because screen y grows
// downwards, so 210 degrees is at the lower left.
QPointF onCircle(const QPointF& centre, double radius, double degrees) {
    const double radians = degrees * kPi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

void drawDial(QPainter& painter, const QRectF& box, const GaugeReadings& readings,
              const DisplayFormat& format) {
    const QPointF centre = box.center();
    const double radius = box.width() / 2 - 1;
    painter.setPen(QPen(kRim, std::max(1.0, radius / 20)));
    painter.setBrush(kFace);
    painter.drawEllipse(centre, radius, radius);
    const double top = format.speedOf(kDialTopKmh);
    // The scale top is in the display unit, and a top above 150 gets a tick every 40, else every
    // 20. Example: top 200 gives ticks 0, 40, ..., 200 at 210, 162, 114, 66, 18 and -30 degrees.
    const int step = top > 150 ? 40 : 20;
    for (int mark = 0; mark <= int(top); mark += step) {
        const double angle = kSweepStartDeg - kSweepDeg * mark / top;
        painter.drawLine(onCircle(centre, radius * 0.82, angle), onCircle(centre, radius, angle));
    }
    // Without valid GPS the needle rests at 0 and the readout shows "-". Speeds beyond the scale
    // pin the needle at full scale.
    const double shown =
        readings.gpsValid ? std::clamp(format.speedOf(readings.speedKmh), 0.0, top) : 0;
    painter.setPen(QPen(kNeedle, std::max(2.0, radius / 12), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre,
                     onCircle(centre, radius * 0.78, kSweepStartDeg - kSweepDeg * shown / top));
    QFont font("DejaVu Sans");
    // The font sizes scale with the dial's radius but never drop below 6 and 5 px.
    font.setPixelSize(std::max(6, int(radius * 0.42)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString value =
        readings.gpsValid ? QString::number(format.roundedSpeed(readings.speedKmh)) : "-";
    painter.drawText(QRectF(box.left(), centre.y() + radius * 0.08, box.width(), radius * 0.5),
                     Qt::AlignHCenter | Qt::AlignTop, value);
    font.setBold(false);
    font.setPixelSize(std::max(5, int(radius * 0.24)));
    painter.setFont(font);
    painter.drawText(QRectF(box.left(), centre.y() + radius * 0.55, box.width(), radius * 0.35),
                     Qt::AlignHCenter | Qt::AlignTop, format.speedUnitText());
}

void drawBall(QPainter& painter, const QRectF& box, const GaugeReadings& readings) {
    const QPointF centre = box.center();
    const double radius = box.width() / 2 - 1;
    painter.setPen(QPen(kRim, std::max(1.0, radius / 20)));
    painter.setBrush(kFace);
    painter.drawEllipse(centre, radius, radius);
    painter.drawEllipse(centre, radius / 2, radius / 2);
    painter.drawLine(QPointF(centre.x() - radius, centre.y()),
                     QPointF(centre.x() + radius, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - radius),
                     QPointF(centre.x(), centre.y() + radius));
    // Braking (negative lengthways) moves the ball forwards, up the ring.
    const double dx = std::clamp(readings.accelX / kBallRangeG, -1.0, 1.0);
    const double dy = std::clamp(readings.accelY / kBallRangeG, -1.0, 1.0);
    // Each axis is clamped at 1 g, so the ball's centre stops at 0.85 of the ring's radius.
    const QPointF ball(centre.x() + dx * radius * 0.85, centre.y() + dy * radius * 0.85);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 0));
    painter.drawEllipse(ball, radius / 6, radius / 6);
}

// Left arrow, brake lamp, right arrow; the emergency light lights both arrows.
void drawLamps(QPainter& painter, const QRectF& box, uint8_t lamps) {
    // Bit 0x01 is the brake, 0x02 the left arrow, 0x04 the right arrow and 0x08 the emergency
    // light.
    const bool emergency = lamps & 0x08;
    const bool left = (lamps & 0x02) || emergency;
    const bool right = (lamps & 0x04) || emergency;
    const bool brake = lamps & 0x01;
    const double size = box.height();
    auto arrow = [&](double x, bool pointsLeft, bool lit) {
        QPainterPath path;
        // Each arrow is a triangle as wide as the lamp row is tall, with its tip on the side it
        // points to.
        const double tip = pointsLeft ? x : x + size;
        const double base = pointsLeft ? x + size : x;
        path.moveTo(tip, box.center().y());
        path.lineTo(base, box.top());
        path.lineTo(base, box.bottom());
        path.closeSubpath();
        painter.setBrush(lit ? QColor(60, 230, 60) : kLampOff);
        painter.drawPath(path);
    };
    painter.setPen(Qt::NoPen);
    arrow(box.left(), true, left);
    painter.setBrush(brake ? QColor(255, 40, 40) : kLampOff);
    painter.drawEllipse(QRectF(box.center().x() - size / 2, box.top(), size, size));
    arrow(box.right() - size, false, right);
}

}  // namespace

GaugeReadings gaugeReadingsOf(const PaneFrameData& frame) {
    // The values go in GaugeReadings' member order: frame.x and frame.y become the ball's two
    // accelerations.
    return {frame.gpsValid, double(frame.speedKmh), frame.x, frame.y, frame.carSignal};
}

QRect gaugeRect(const QRect& picture) {
    // Example: a 480-pixel-high picture at 0,0 gives a 240x120 box at x 12. Its top is at y 479 +
    // 1 - 60 - 120 = 300.
    const int height = std::max(24, picture.height() / 4);
    const int width = height * 2;
    const int margin = std::max(2, picture.height() / 40);
    // Above the overlay's bottom line (event name and time) and clear of the accelerations
    // at the right.
    const int bottomLine = std::max(20, picture.height() / 8);
    return {picture.left() + margin, picture.bottom() + 1 - bottomLine - height, width, height};
}

void drawGauges(QPainter& painter, const QRect& picture, const GaugeReadings& readings,
                const DisplayFormat& format) {
    const QRectF box(gaugeRect(picture));
    const double lampRow = box.height() * 0.2;
    // The lamp row takes the bottom fifth, and the dial and ball are squares filling the rest less
    // 2 px. For example, a height of 120 gives lamps 24 high and squares of 94.
    const double dial = box.height() - lampRow - 2;
    painter.save();
    painter.setClipRect(box);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawDial(painter, QRectF(box.left(), box.top(), dial, dial), readings, format);
    drawBall(painter, QRectF(box.right() - dial, box.top(), dial, dial), readings);
    drawLamps(
        painter,
        QRectF(box.left() + box.width() * 0.25, box.bottom() - lampRow, box.width() * 0.5, lampRow),
        readings.carSignals);
    painter.restore();
}

}  // namespace dl
