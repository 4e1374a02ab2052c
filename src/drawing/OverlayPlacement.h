#pragma once
// Where the overlay's texts go in a pane of any size. A roomy pane gets the usual
// arrangement (type label, time stamp and frame counter along the bottom, accelerations at
// the right); as the pane gets smaller the font shrinks, the texts stack in two columns,
// long texts wrap (the event name above its phase, the date above the clock), and last
// texts are left out, so that no text overlaps another or is cut by the pane's edge.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

#include "drawing/PaneOverlay.h"

namespace dl {

// The smallest overlay font before texts are left out.
inline constexpr int kOverlayMinFontPx = 9;

struct PlacedText {
    QString text;
    QPoint origin;  // the start of its baseline
    QRect box;      // the pixels it covers, its shadow included
};

struct OverlayPlacement {
    QFont font;
    std::vector<PlacedText> texts;
};

OverlayPlacement placeOverlay(const QRect& area, const OverlayTexts& texts,
                              const OverlayMetrics& metrics, const QFont& font);

}  // namespace dl
