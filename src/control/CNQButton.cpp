/*
 * Draws a skinned push button entirely with QPainter. paintEvent picks a face colour from the
 * button's state, draws the rounded face, then either centres the button's text or hands a square
 * box to drawGlyph, which draws the vector symbol chosen at construction. The hover flag kept by
 * enterEvent and leaveEvent feeds both the face colour and the border. The colour given to
 * setAccent tints the pressed and checked faces and the hovered border. Each glyph is laid out as
 * fractions of the box width, so it scales with the button.
 */
#include "control/CNQButton.h"

#include <QPainter>
#include <QPainterPath>

namespace dl {

namespace {

// The apex sits at the middle of the side it points to, and the base spans the full height of the
// opposite side.
QPolygonF triangle(const QRectF& box, bool pointsRight) {
    if (pointsRight)
        return QPolygonF({box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()});
    return QPolygonF({box.topRight(), QPointF(box.left(), box.center().y()), box.bottomRight()});
}

// The speaker body fills the left 55% of the box: a square back over the middle 30% of the height,
// then a cone flaring out to 10% from the top and bottom. The right part of the box is left free
// for the sign drawn beside it.
void drawSpeaker(QPainter& painter, const QRectF& box) {
    double w = box.width(), h = box.height();
    QPolygonF speaker({{box.left(), box.top() + h * 0.35},
                       {box.left() + w * 0.25, box.top() + h * 0.35},
                       {box.left() + w * 0.55, box.top() + h * 0.1},
                       {box.left() + w * 0.55, box.bottom() - h * 0.1},
                       {box.left() + w * 0.25, box.bottom() - h * 0.35},
                       {box.left(), box.bottom() - h * 0.35}});
    painter.drawPolygon(speaker);
}

}  // namespace

CNQButton::CNQButton(ButtonGlyph glyph, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setToolTip(toolTip);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize CNQButton::sizeHint() const {
    // Text buttons are as wide as their text plus 12 px on each side, at least 64. For example, 30
    // px of text gives 54, which is raised to 64, while 50 px of text gives 74.
    if (glyph_ == ButtonGlyph::Text) {
        int width = fontMetrics().horizontalAdvance(text()) + 24;
        return {std::max(width, 64), 30};
    }
    return {36, 32};
}

void CNQButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void CNQButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void CNQButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill(0x2a, 0x30, 0x38);
    // The first matching state wins: disabled, then pressed, then checked, then hovered. A
    // disabled button therefore never shows the hover or accent fill.
    if (!isEnabled())
        fill = QColor(0x22, 0x26, 0x2c);
    else if (isDown())
        fill = accent_.darker(160);
    else if (isChecked())
        fill = accent_.darker(200);
    else if (hovered_)
        fill = QColor(0x35, 0x3c, 0x46);
    // The accent border marks hover only on enabled buttons; otherwise the border stays the
    // neutral grey.
    painter.setPen(QPen(hovered_ && isEnabled() ? accent_ : QColor(0x3a, 0x42, 0x4c), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 5, 5);
    QColor ink = isEnabled() ? QColor(0xe6, 0xe9, 0xee) : QColor(0x6b, 0x74, 0x80);
    // Text buttons stop here, which is why drawGlyph has nothing to do for ButtonGlyph::Text.
    if (glyph_ == ButtonGlyph::Text) {
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(face, Qt::AlignCenter, text());
        return;
    }
    // The brush is the ink colour, so polygons and rectangles come out filled; the glyphs that
    // need outlines switch the brush off themselves.
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    // The glyph is a centred square of 42% of the face's shorter side. At the 36 x 32 hint the
    // face is 34 x 30, so the square is 12.6 px.
    double side = std::min(face.width(), face.height()) * 0.42;
    drawGlyph(painter,
              QRectF(face.center().x() - side / 2, face.center().y() - side / 2, side, side));
}

void CNQButton::drawGlyph(QPainter& painter, const QRectF& box) const {
    double w = box.width();
    QRectF left(box.left(), box.top(), w / 2, box.height());
    QRectF right(box.left() + w / 2, box.top(), w / 2, box.height());
    // The bar starts at x 0 and is 14% of the width. Each use translates it to its place, so the
    // translation becomes its left edge.
    QRectF bar(0, box.top(), w * 0.14, box.height());
    switch (glyph_) {
        case ButtonGlyph::Play:
            painter.drawPolygon(triangle(box.adjusted(w * 0.1, 0, 0, 0), true));
            break;
        case ButtonGlyph::BackPlay:
            painter.drawPolygon(triangle(box.adjusted(0, 0, -w * 0.1, 0), false));
            break;
        case ButtonGlyph::Pause:
            // Bars at 15% and 71% of the width, each 14% wide, leave a 42% gap between them and
            // the same 15% margin on both sides.
            painter.drawRect(bar.translated(box.left() + w * 0.15, 0));
            painter.drawRect(bar.translated(box.left() + w * 0.71, 0));
            break;
        case ButtonGlyph::Stop:
            painter.drawRect(box.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08));
            break;
        case ButtonGlyph::PlayFast:
            painter.drawPolygon(triangle(left, true));
            painter.drawPolygon(triangle(right, true));
            break;
        case ButtonGlyph::BackFast:
            painter.drawPolygon(triangle(left, false));
            painter.drawPolygon(triangle(right, false));
            break;
        case ButtonGlyph::Next:
            // The triangle takes the left 70% and the bar the right 14%, leaving a gap between
            // them; Previous mirrors this layout.
            painter.drawPolygon(triangle(box.adjusted(0, 0, -w * 0.3, 0), true));
            painter.drawRect(bar.translated(box.right() - w * 0.14, 0));
            break;
        case ButtonGlyph::Previous:
            painter.drawRect(bar.translated(box.left(), 0));
            painter.drawPolygon(triangle(box.adjusted(w * 0.3, 0, 0, 0), false));
            break;
        case ButtonGlyph::VolumeDown:
        case ButtonGlyph::VolumeUp:
        case ButtonGlyph::Mute: {
            drawSpeaker(painter, box);
            // The sign is centred at 82% of the width with arms of 16%, so it spans 66% to 98% and
            // clears the speaker's 55%.
            double x = box.left() + w * 0.82, y = box.center().y(), arm = w * 0.16;
            painter.setBrush(Qt::NoBrush);
            if (glyph_ == ButtonGlyph::Mute) {
                painter.drawLine(QPointF(x - arm, y - arm), QPointF(x + arm, y + arm));
                painter.drawLine(QPointF(x - arm, y + arm), QPointF(x + arm, y - arm));
            } else {
                painter.drawLine(QPointF(x - arm, y), QPointF(x + arm, y));
                if (glyph_ == ButtonGlyph::VolumeUp)
                    painter.drawLine(QPointF(x, y - arm), QPointF(x, y + arm));
            }
            break;
        }
        case ButtonGlyph::Open: {
            QPainterPath folder;
            folder.moveTo(box.left(), box.bottom());
            folder.lineTo(box.left(), box.top() + box.height() * 0.15);
            folder.lineTo(box.left() + w * 0.4, box.top() + box.height() * 0.15);
            folder.lineTo(box.left() + w * 0.5, box.top() + box.height() * 0.3);
            folder.lineTo(box.right(), box.top() + box.height() * 0.3);
            folder.lineTo(box.right(), box.bottom());
            folder.closeSubpath();
            painter.drawPath(folder);
            break;
        }
        case ButtonGlyph::QuadView:
        case ButtonGlyph::ThumbView: {
            // QuadView draws 2 x 2 cells with a 20% gap, each 40% wide. ThumbView draws 4 x 4
            // cells with a 10% gap, each (100% - 30%) / 4 = 17.5% wide. Both grids fill the box
            // exactly.
            int cells = glyph_ == ButtonGlyph::QuadView ? 2 : 4;
            double gap = w * (cells == 2 ? 0.2 : 0.1), side = (w - gap * (cells - 1)) / cells;
            for (int r = 0; r < cells; ++r)
                for (int c = 0; c < cells; ++c)
                    painter.drawRect(QRectF(box.left() + c * (side + gap),
                                            box.top() + r * (side + gap), side, side));
            break;
        }
        case ButtonGlyph::SingleView: {
            painter.setBrush(Qt::NoBrush);
            // The frame reaches 15% beyond the box on each side, so it is wider than tall and has
            // room for the channel text. With no brush it stays an outline.
            QRectF frame = box.adjusted(-w * 0.15, 0, w * 0.15, 0);
            painter.drawRoundedRect(frame, 2, 2);
            QFont small = painter.font();
            // The text is 75% of the box height, but never under 8 px.
            small.setPixelSize(std::max(8, int(box.height() * 0.75)));
            small.setBold(true);
            painter.setFont(small);
            painter.drawText(frame, Qt::AlignCenter, text());
            break;
        }
        case ButtonGlyph::Text:
            break;
    }
}

}  // namespace dl
