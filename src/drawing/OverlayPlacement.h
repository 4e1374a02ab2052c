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

// Which text of the overlay a placed text shows: the time stamp and the type label are
// also placed as their two halves.
enum class OverlayField : uint8_t {
    None,
    Name,
    DebugFrame,
    DebugSpeed,
    Counter,
    Time,
    Date,
    Clock,
    Label,
    EventName,
    Phase,
    X,
    Y,
    Z,
    AxisX,
    AxisY,
    AxisZ,
};
inline constexpr size_t kOverlayFieldCount = size_t(OverlayField::AxisZ) + 1;

struct PlacedText {
    QString text;
    QPoint origin;  // the start of its baseline
    QRect box;      // the pixels it covers, its shadow included
    OverlayField field = OverlayField::None;
};

struct OverlayPlacement {
    QFont font;
    std::vector<PlacedText> texts;
};

OverlayPlacement placeOverlay(const QRect& area, const OverlayTexts& texts,
                              const OverlayMetrics& metrics, const QFont& font);

// The texts with every digit as 0. Texts of one shape are placed alike: the overlay's
// digits share one width, so a new frame's time stamp and counter go where the last went.
OverlayTexts overlayShape(const OverlayTexts& texts);
// Puts texts of the shape a placement was made for into it, each where its field was placed.
void refillOverlay(OverlayPlacement& placement, const OverlayTexts& texts);

}  // namespace dl
