#include "control/CNQCarSignal.h"

#include <QPainter>
#include <QPainterPath>

namespace dl {

namespace {

struct Lamp {
    uint8_t bit;
    const char* key;
    const char* text;
    QColor lit;
};

const Lamp kLamps[] = {
    {kCarSignalBrake, "Brake", "Brake", QColor(0xff, 0x45, 0x3a)},
    {kCarSignalLeft, "TurnLeft", "Left", QColor(0x30, 0xd1, 0x58)},
    {kCarSignalRight, "TurnRight", "Right", QColor(0x30, 0xd1, 0x58)},
    {kCarSignalEmergency, "Emergency", "Emergency Light", QColor(0xff, 0x9f, 0x0a)},
};

void drawLampGlyph(QPainter& painter, int index, const QRectF& box) {
    QPainterPath path;
    double cx = box.center().x(), cy = box.center().y(), r = box.height() / 2;
    switch (index) {
        case 0:  // brake: a ring with a bar
            painter.drawEllipse(box.center(), r, r);
            return;
        case 1:  // left arrow
            path.moveTo(cx - r, cy);
            path.lineTo(cx, cy - r);
            path.lineTo(cx, cy + r);
            break;
        case 2:  // right arrow
            path.moveTo(cx + r, cy);
            path.lineTo(cx, cy - r);
            path.lineTo(cx, cy + r);
            break;
        default:  // emergency: a triangle
            path.moveTo(cx, cy - r);
            path.lineTo(cx + r, cy + r * 0.8);
            path.lineTo(cx - r, cy + r * 0.8);
            break;
    }
    path.closeSubpath();
    painter.drawPath(path);
}

}  // namespace

CNQCarSignal::CNQCarSignal(const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList tips;
    for (const auto& lamp : kLamps)
        tips << QString::fromStdString(texts_.text("GUI", lamp.key, lamp.text));
    setToolTip(tips.join(" / "));
}

bool CNQCarSignal::setSignals(uint8_t signalBits) {
    if (signalBits == signals_) return false;
    signals_ = signalBits;
    update();
    return true;
}

void CNQCarSignal::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(0x2c, 0x33, 0x3b), 1));
    painter.setBrush(QColor(0x12, 0x15, 0x19));
    painter.drawRoundedRect(box, 4, 4);
    double cell = box.width() / 4;
    double glyph = std::min(box.height() * 0.36, cell * 0.3);
    QFont small = font();
    small.setPixelSize(std::max(9, int(box.height() * 0.24)));
    painter.setFont(small);
    for (int i = 0; i < 4; ++i) {
        bool lit = (signals_ & kLamps[i].bit) != 0;
        QColor colour = lit ? kLamps[i].lit : QColor(0x3a, 0x42, 0x4c);
        QRectF lampBox(box.left() + cell * i + cell / 2 - glyph / 2, box.top() + 5, glyph, glyph);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(lit ? colour : Qt::transparent);
        drawLampGlyph(painter, i, lampBox);
        painter.setPen(lit ? QColor(0xe6, 0xe9, 0xee) : QColor(0x6b, 0x74, 0x80));
        QRectF label(box.left() + cell * i, lampBox.bottom() + 1, cell,
                     box.bottom() - lampBox.bottom() - 1);
        QString name = QString::fromStdString(texts_.text("GUI", kLamps[i].key, kLamps[i].text));
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, int(cell) - 2));
    }
}

}  // namespace dl
