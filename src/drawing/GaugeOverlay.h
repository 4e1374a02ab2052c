#pragma once
// The gauges over the front camera's picture: a speed dial, a G ball (the sideways and
// lengthways acceleration as a dot in a ring) and the car's signal lamps. One drawing on any
// QPainter, so the pane while playing and the MP4 export show the same gauges.

#include <QRect>
#include <cstdint>

#include "app/DisplayFormat.h"
#include "drawing/PaneOverlay.h"

class QPainter;

namespace dl {

struct GaugeReadings {
    bool gpsValid = false;
    double speedKmh = 0;
    double accelX = 0;  // g, sideways
    double accelY = 0;  // g, lengthways
    uint8_t carSignals = 0;
};

// The readings of the frame a pane or an MP4 cell shows.
GaugeReadings gaugeReadingsOf(const PaneFrameData& frame);

// The rectangle the gauges take in a picture of that area: at its left above the bottom
// line of the overlay, a quarter of the picture's height high; nothing is drawn outside it.
QRect gaugeRect(const QRect& picture);

// Draws the gauges into gaugeRect(picture); speeds in the format's unit.
void drawGauges(QPainter& painter, const QRect& picture, const GaugeReadings& readings,
                const DisplayFormat& format);

}  // namespace dl
