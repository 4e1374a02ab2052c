/*
 * Paints a framed readout with a caption and optional unit across the top and a right-aligned
 * value in bold monospace below. Each setter stores its value and repaints, and valueFont fits the
 * value's size to valueBox on every paint. accelerationText formats values for such readouts.
 */
#include "control/CNQDigit.h"

#include <QPainter>

namespace dl {

QString accelerationText(float value) {
    // Anything from one below the mark upward counts as no value, so values at or near the mark
    // show as dashes.
    if (value >= kNoAccelerationValue - 1.0f) return "-.--";
    return QString::asprintf("%.2f", value);
}

CNQDigit::CNQDigit(const QString& caption, const QString& unit, QWidget* parent)
    : QWidget(parent), caption_(caption), unit_(unit), value_("-") {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CNQDigit::setValue(const QString& value) {
    if (value == value_) return;
    value_ = value;
    update();
}

void CNQDigit::setUnit(const QString& unit) {
    unit_ = unit;
    update();
}

void CNQDigit::setValueColour(const QColor& colour) {
    valueColour_ = colour;
    update();
}

void CNQDigit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(0x2c, 0x33, 0x3b), 1));
    painter.setBrush(QColor(0x12, 0x15, 0x19));
    painter.drawRoundedRect(box, 4, 4);
    QFont small = font();
    // The caption font is 3 px below the widget's pixel size, at least 9. A font set in points has
    // no pixel size, so it gets 10.
    small.setPixelSize(std::max(9, font().pixelSize() > 0 ? font().pixelSize() - 3 : 10));
    painter.setFont(small);
    painter.setPen(QColor(0x8a, 0x94, 0xa0));
    QRectF captionBox = box.adjusted(6, 2, -6, 0);
    painter.drawText(captionBox, Qt::AlignLeft | Qt::AlignTop, caption_);
    if (!unit_.isEmpty()) painter.drawText(captionBox, Qt::AlignRight | Qt::AlignTop, unit_);
    painter.setFont(valueFont());
    painter.setPen(valueColour_);
    painter.drawText(valueBox(), Qt::AlignRight | Qt::AlignBottom, value_);
}

QRectF CNQDigit::valueBox() const {
    return QRectF(rect()).adjusted(7, 1, -7, -4);
}

QFont CNQDigit::valueFont() const {
    QFont digits = font();
    digits.setFamily("DejaVu Sans Mono");
    digits.setBold(true);
    // As large as the height suggests, smaller where the value would not fit across.
    int px = std::max(kMinValuePx, int((height() - 2) * 0.42));
    // For example, a 46 px high display starts at 18 px ((46 - 2) x 0.42 = 18.48) and loses 1 px
    // at a time until the value fits, never going below kMinValuePx.
    for (; px > kMinValuePx; --px) {
        digits.setPixelSize(px);
        if (QFontMetricsF(digits).horizontalAdvance(value_) <= valueBox().width()) break;
    }
    digits.setPixelSize(px);
    return digits;
}

}  // namespace dl
