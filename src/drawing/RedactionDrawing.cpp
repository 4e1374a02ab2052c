/*
 * Draws hide-regions over a camera picture that is shown scaled into a target rectangle, and maps
 * rectangles and points of that target back to the picture's pixels. targetRectOf scales picture
 * coordinates into the target, while pictureBoxOf and picturePointOf do the reverse, so a region
 * dragged out on screen is kept in picture pixels and drawn back over a target of any size.
 */
#include "drawing/RedactionDrawing.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace dl {

namespace {

// Colour of regions that are not selected; kChosen marks the selected track and the region being
// drawn.
const QColor kRegion(0, 220, 255);
const QColor kChosen(255, 210, 0);

// Each axis scales on its own. Example: a 1280x720 picture in a 640x360 target at (10,20) gives sx
// = 0.5, so box x = 100 lands at 10 + 50 = 60.
QRectF targetRectOf(const RedactBox& box, const QRectF& target, const QSizeF& pictureSize) {
    const double sx = target.width() / pictureSize.width();
    const double sy = target.height() / pictureSize.height();
    return {target.left() + box.x * sx, target.top() + box.y * sy, box.width * sx, box.height * sy};
}

void drawRegion(QPainter& painter, const QRectF& area, RedactShape shape, const QColor& colour,
                Qt::PenStyle style) {
    QPainterPath outline;
    if (shape == RedactShape::Ellipse)
        outline.addEllipse(area);
    else
        outline.addRect(area);
    // An alpha of 50 out of 255 tints the region while leaving the picture visible beneath it.
    QColor veil = colour;
    veil.setAlpha(50);
    painter.fillPath(outline, veil);
    QPen pen(colour, 2, style);
    // A cosmetic pen keeps the outline 2 device pixels wide under any painter transform.
    pen.setCosmetic(true);
    painter.strokePath(outline, pen);
}

}  // namespace

void drawRedactions(QPainter& painter, const QRectF& target, const QSizeF& pictureSize,
                    const std::vector<ShownRegion>& regions,
                    const std::optional<RedactRegion>& drawn) {
    // Returns before touching the painter; an empty picture size would otherwise divide by zero in
    // targetRectOf.
    if (pictureSize.isEmpty() || (regions.empty() && !drawn)) return;
    // Save and restore keep the antialiasing and the clip from reaching the caller's later
    // drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Regions reaching past the picture are cut at the target's edge.
    painter.setClipRect(target);
    for (const ShownRegion& shown : regions)
        drawRegion(painter, targetRectOf(shown.region.box, target, pictureSize), shown.region.shape,
                   shown.selected ? kChosen : kRegion, Qt::SolidLine);
    // Drawn last so the dashed outline stays above the existing regions.
    if (drawn)
        drawRegion(painter, targetRectOf(drawn->box, target, pictureSize), drawn->shape, kChosen,
                   Qt::DashLine);
    painter.restore();
}

RedactBox pictureBoxOf(const QRectF& area, const QRectF& target, const QSizeF& pictureSize) {
    // An empty target would divide by zero, so a default box is returned.
    if (target.isEmpty()) return {};
    const double sx = pictureSize.width() / target.width();
    const double sy = pictureSize.height() / target.height();
    // normalized() accepts a drag made up or to the left. Example: target (10,20) 640x360, picture
    // 1280x720 (sx = 2), area (60,30)-(110,80) gives picture (100,20) with size 100x100.
    QRectF picture((area.normalized().left() - target.left()) * sx,
                   (area.normalized().top() - target.top()) * sy, area.normalized().width() * sx,
                   area.normalized().height() * sy);
    // Clipping to the picture can leave an empty rectangle; max(0, …) then keeps width and height
    // at zero rather than negative.
    picture &= QRectF(QPointF(0, 0), pictureSize);
    // Rounding each edge, rather than the size, lets neighbouring boxes share edges exactly.
    int left = int(std::lround(picture.left())), top = int(std::lround(picture.top()));
    int right = int(std::lround(picture.right())), bottom = int(std::lround(picture.bottom()));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

QPoint picturePointOf(const QPointF& at, const QRectF& target, const QSizeF& pictureSize) {
    // floor rather than truncation, so a point just left of or above the target maps to -1 and not
    // to 0.
    if (target.isEmpty()) return {};
    return {int(std::floor((at.x() - target.left()) * pictureSize.width() / target.width())),
            int(std::floor((at.y() - target.top()) * pictureSize.height() / target.height()))};
}

}  // namespace dl
