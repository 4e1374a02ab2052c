/*
 * Shows four car-signal lamps side by side, each lit when its bit is set in the byte given to
 * setSignals. kLamps fixes each lamp's order, bit, translated name and lit colour. names looks up
 * the translated names, and labelFont picks the largest label size at which all of them fit.
 * lampCells then splits the frame into one cell per lamp from those widths. paintEvent draws each
 * lamp's glyph and name in its cell, using the same index for kLamps and for the glyph shape.
 */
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

// The order here is the order of the cells, and it also selects the shape in drawLampGlyph: 0
// brake, 1 left, 2 right, anything later the emergency triangle.
const Lamp kLamps[] = {
    {kCarSignalBrake, "Brake", "Brake", QColor(0xff, 0x45, 0x3a)},
    {kCarSignalLeft, "TurnLeft", "Left", QColor(0x30, 0xd1, 0x58)},
    {kCarSignalRight, "TurnRight", "Right", QColor(0x30, 0xd1, 0x58)},
    {kCarSignalEmergency, "Emergency", "Emergency Light", QColor(0xff, 0x9f, 0x0a)},
};

void drawLampGlyph(QPainter& painter, int index, const QRectF& box) {
    QPainterPath path;
    double cx = box.center().x(), cy = box.center().y(), r = box.height() / 2;
    // The arrows and the triangle are built as a path that is closed and drawn below; case 0
    // returns early after drawing its ellipse.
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
            // The triangle's base sits 80% of the radius below the centre, so it stays inside the
            // box's height.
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
    // The tooltip lists the translated lamp names joined by " / ".
    setToolTip(names().join(" / "));
}

bool CNQCarSignal::setSignals(uint8_t signalBits) {
    // An unchanged byte returns false and skips the repaint.
    if (signalBits == signals_) return false;
    signals_ = signalBits;
    update();
    return true;
}

QRectF CNQCarSignal::frameBox() const {
    return QRectF(rect()).adjusted(1, 1, -1, -1);
}

QStringList CNQCarSignal::names() const {
    QStringList names;
    for (const auto& lamp : kLamps)
        names << QString::fromStdString(texts_.text("GUI", lamp.key, lamp.text));
    return names;
}

QFont CNQCarSignal::labelFont() const {
    QFont small = font();
    const double width = frameBox().width();
    const QStringList lampNames = names();
    // The size starts at 24% of the frame height (a 38 px frame gives 9 px). It steps down 1 px at
    // a time until the names, plus 8 px padding each, fit the frame width. At 8 px it stops even
    // if they still do not fit.
    int px = std::max(kMinLabelPx, int(frameBox().height() * 0.24));
    for (; px > kMinLabelPx; --px) {
        small.setPixelSize(px);
        const QFontMetricsF metrics(small);
        double needed = 0;
        for (const QString& name : lampNames)
            needed += metrics.horizontalAdvance(name) + kLabelPaddingPx;
        if (needed <= width) break;
    }
    small.setPixelSize(px);
    return small;
}

std::vector<CNQCarSignal::LampCell> CNQCarSignal::lampCells() const {
    const QRectF box = frameBox();
    const QFontMetricsF metrics(labelFont());
    const QStringList lampNames = names();
    std::vector<double> widths;
    double needed = 0;
    for (const QString& name : lampNames) {
        widths.push_back(metrics.horizontalAdvance(name) + kLabelPaddingPx);
        needed += widths.back();
    }
    // The leftover room is shared equally among the cells. For example, a 238 px frame whose names
    // need 198 px adds 10 px to each of the four cells. When the names do not fit, the share is
    // negative and each cell shrinks by the same amount, clamped at zero width.
    const double extra = (box.width() - needed) / double(lampNames.size());
    std::vector<LampCell> cells;
    double x = box.left();
    for (qsizetype i = 0; i < lampNames.size(); ++i) {
        const double width = std::max(0.0, widths[size_t(i)] + extra);
        cells.push_back({lampNames[i], QRectF(x, box.top(), width, box.height())});
        x += width;
    }
    return cells;
}

void CNQCarSignal::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = frameBox();
    painter.setPen(QPen(QColor(0x2c, 0x33, 0x3b), 1));
    painter.setBrush(QColor(0x12, 0x15, 0x19));
    painter.drawRoundedRect(box, 4, 4);
    // The lamp glyph is 36% of the frame height, or, on a narrow frame, 30% of a quarter of the
    // width if that is smaller.
    const double glyph = std::min(box.height() * 0.36, box.width() / 4 * 0.3);
    painter.setFont(labelFont());
    const std::vector<LampCell> cells = lampCells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const QRectF& cell = cells[i].cell;
        // Cell i belongs to kLamps[i] because lampCells builds its cells from names, which walks
        // kLamps in order.
        bool lit = (signals_ & kLamps[i].bit) != 0;
        QColor colour = lit ? kLamps[i].lit : QColor(0x3a, 0x42, 0x4c);
        QRectF lampBox(cell.center().x() - glyph / 2, box.top() + 5, glyph, glyph);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(lit ? colour : Qt::transparent);
        drawLampGlyph(painter, int(i), lampBox);
        painter.setPen(lit ? QColor(0xe6, 0xe9, 0xee) : QColor(0x6b, 0x74, 0x80));
        // The label fills the cell from just under the glyph down to the frame's bottom.
        QRectF label(cell.left(), lampBox.bottom() + 1, cell.width(),
                     box.bottom() - lampBox.bottom() - 1);
        // Elided only when even the smallest font leaves no room.
        painter.drawText(
            label, Qt::AlignHCenter | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(cells[i].name, Qt::ElideRight, int(cell.width()) - 2));
    }
}

}  // namespace dl
