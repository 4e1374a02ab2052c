#pragma once
// The regions to hide as the viewer draws them over a camera's picture, wherever that
// picture is shown: an outline of each box or ellipse with a light veil, the chosen track
// in a colour of its own, and the region being drawn as a dashed outline. The picture's
// pixels (in which the regions are given) are stretched over target.

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "redact/RedactTracks.h"

namespace dl {

void drawRedactions(QPainter& painter, const QRectF& target, const QSizeF& pictureSize,
                    const std::vector<ShownRegion>& regions,
                    const std::optional<RedactRegion>& drawn = std::nullopt);

// The picture's pixels under a rectangle of target (normalised, clipped to the picture).
RedactBox pictureBoxOf(const QRectF& area, const QRectF& target, const QSizeF& pictureSize);
// The picture's pixel under a point of target.
QPoint picturePointOf(const QPointF& at, const QRectF& target, const QSizeF& pictureSize);

}  // namespace dl
