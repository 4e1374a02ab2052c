/*
 * Turns a recorded frame's data into the overlay's texts and draws them. paneFrameDataOf copies
 * the frame record's fields into PaneFrameData. overlayTexts formats the camera name, counter,
 * accelerations, time stamp and record-type label in the display format and language. drawOverlay
 * places the texts with placeOverlay and paints each one over its shadow. The export composer
 * calls the same drawOverlay, so panes and exported files get the same overlay.
 */
#include "drawing/PaneOverlay.h"

#include <QPainter>
#include <cstdio>

#include "drawing/OverlayPlacement.h"
#include "platform/CFormat.h"

namespace dl {

namespace {

const QColor kOverlayText(200, 200, 200);
const QColor kHighlightText(255, 255, 0);

// Stamps use a decimal point whatever the user's locale (exports burn them into files).
std::string format(const char* pattern, auto... values) {
    return formatC(pattern, values...);
}

std::string recordTypeLabel(const PaneFrameData& frame, bool memosLoaded,
                            const LanguageTable& texts) {
    // Loaded memos override the frame's record type; record types other than 1, 2 and 3 also read
    // MEMO.
    if (memosLoaded) return texts.text("GUI", "RecMemo", "MEMO");
    switch (frame.recordType) {
        case 1:
            return texts.text("GUI", "RecNormal", "NOR");
        case 2:
            return texts.text("GUI", "RecPre", "PRE");
        case 3:
            return texts.text("GUI", "RecPost", "POST");
        default:
            return texts.text("GUI", "RecMemo", "MEMO");
    }
}

void drawShadowed(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
    painter.setPen(overlayShadowColour());
    painter.drawText(x + 1, y + 1, text);
    painter.setPen(colour);
    painter.drawText(x, y, text);
}

}  // namespace

QColor overlayTextColour(bool highlighted) {
    return highlighted ? kHighlightText : kOverlayText;
}

QColor overlayShadowColour() {
    return QColor(0, 0, 0, 170);
}

PaneFrameData paneFrameDataOf(const FRAMEINFOVIDEO& frame) {
    PaneFrameData data;
    data.eventKind = frame.triggerKind;
    data.recordType = frame.recPhase;
    data.frameKind = frame.frameType;
    data.time = frame.time;
    data.frameSizeBytes = int(frame.size);
    data.x = frame.accelX;
    data.y = frame.accelY;
    data.z = frame.accelZ;
    // Any nonzero value counts as a GPS fix.
    data.gpsValid = frame.gpsValid != 0;
    data.latitudeDeg = frameLatitude(frame);
    data.longitudeDeg = frameLongitude(frame);
    data.carSignal = frame.carSignals;
    data.speedKmh = frame.speed;
    data.flag = frame.aux8B;
    return data;
}

std::string overlayTimeText(const SYSTEMTIME& time, const DisplayFormat& display) {
    // The two spaces are where formsOf splits the stamp into its date and clock forms.
    return display.dateText(time) + "  " + display.clockText(time, ":", true);
}

OverlayTexts overlayTexts(const PaneFrameData& frame, const OverlayContext& context,
                          const LanguageTable& texts) {
    OverlayTexts out;
    bool thumbnails = context.layout == PaneLayoutKind::Thumbnails;
    out.channelName = channelName(context.channel, texts);
    // The counter is 1-based: frame 0 of 300 reads "1/300".
    out.frameCounter = format("%d/%d", frame.frameNumber + 1, frame.frameCount);
    if (context.debug) {
        // The frame size is shown in whole thousands of bytes, e.g. 45678 bytes gives "45k-",
        // upper-case K when accelerated.
        out.debugFrame = format(context.accelerated ? "%dK-%s" : "%dk-%s",
                                frame.frameSizeBytes / 1000, frameKindLetter(frame.frameKind));
        out.debugSpeed = context.format.speedText(frame.speedKmh);
    }
    out.x = format("%.2f", frame.x);
    out.y = format("%.2f", frame.y);
    // One g is subtracted from the vertical axis, so a reading of 1.00 shows as 0.00.
    out.z = format("%.2f", frame.z - 1.0);
    if (!thumbnails) out.time = overlayTimeText(frame.time, context.format);
    std::string label = recordTypeLabel(frame, context.memosLoaded, texts);
    // Plain labels are the bracketed type alone; otherwise the event name comes first, and formsOf
    // later splits it off at the last " [".
    bool plain = context.memosLoaded || frame.recordType == 1 || thumbnails;
    out.typeLabel = plain ? "[" + label + "]" : context.eventName + " [" + label + "]";
    return out;
}

void drawOverlay(QPainter& painter, const OverlayPlacement& placement, bool highlighted) {
    // save and restore leave the caller's font and pen as they were.
    painter.save();
    painter.setFont(placement.font);
    const QColor colour = overlayTextColour(highlighted);
    for (const PlacedText& text : placement.texts)
        drawShadowed(painter, text.origin.x(), text.origin.y(), text.text, colour);
    painter.restore();
}

void drawOverlay(QPainter& painter, const QRect& area, const OverlayTexts& texts,
                 const OverlayMetrics& metrics, const QFont& font, bool highlighted) {
    // The placement is computed again at each call, with no result kept between frames.
    drawOverlay(painter, placeOverlay(area, texts, metrics, font), highlighted);
}

}  // namespace dl
