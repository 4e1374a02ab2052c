#pragma once
// The on-screen overlay of a video pane: its texts (plain C++) and their drawing on any
// QPainter, so a pane and an exported still show the same overlay.

#include <QColor>
#include <QFont>
#include <QRect>
#include <cstdint>
#include <string>

#include "app/DisplayFormat.h"
#include "app/LanguageTable.h"
#include "formats/FrameInfo.h"
#include "platform/SystemTime.h"
#include "playback/PaneLayout.h"

class QPainter;

namespace dl {

// The frame data a pane keeps beside its picture.
struct PaneFrameData {
    uint8_t eventKind = 0;
    uint8_t recordType = 0;  // 1 normal, 2 pre-event, 3 post-event, other memo
    uint8_t frameKind = 0;   // 1 JPEG, 2 key frame, 3 predicted frame
    SYSTEMTIME time;
    int frameSizeBytes = 0;
    int driveIndex = -1;
    int frameNumber = -1;
    int frameCount = 0;
    int fileIndex = -1;
    float x = 0, y = 0, z = 0;
    bool gpsValid = false;
    double latitudeDeg = 0, longitudeDeg = 0;
    uint8_t carSignal = 0;
    int speedKmh = 0;
    uint8_t flag = 0;
    std::string eventName;  // the name of the recording's event kind (event recordings)
    std::string fileName;
};

// The overlay's data of a frame's index entry (no drive, file or frame position).
PaneFrameData paneFrameDataOf(const FRAMEINFOVIDEO& frame);

struct OverlayTexts {
    std::string channelName;
    std::string frameCounter;
    std::string debugFrame;  // empty outside diagnostic mode
    std::string debugSpeed;
    std::string x, y, z;
    std::string time;  // empty in the thumbnail grid
    std::string typeLabel;
    bool operator==(const OverlayTexts&) const = default;
};

struct OverlayContext {
    PaneLayoutKind layout = PaneLayoutKind::Grid;
    int channel = 0;
    bool debug = false;
    bool accelerated = false;  // the capital K of the diagnostic size
    bool memosLoaded = false;
    std::string eventName;  // the name of the frame's event kind
    DisplayFormat format;   // units, clock and date order of the texts
    bool gauges = false;    // the gauges go over this picture (the front camera's)
};

// "2010.05.03  12:03:07 .45" in the recorder's order on a 24-hour clock.
std::string overlayTimeText(const SYSTEMTIME& time, const DisplayFormat& format);
OverlayTexts overlayTexts(const PaneFrameData& frame, const OverlayContext& context,
                          const LanguageTable& texts);

struct OverlayPlacement;

// The colour of the overlay's texts (yellow on the highlighted pane) and of their shadows.
QColor overlayTextColour(bool highlighted);
QColor overlayShadowColour();

// Draws texts placed by placeOverlay (OverlayPlacement.h).
void drawOverlay(QPainter& painter, const OverlayPlacement& placement, bool highlighted);
// Places the overlay texts in the picture rectangle and draws them there.
void drawOverlay(QPainter& painter, const QRect& area, const OverlayTexts& texts,
                 const OverlayMetrics& metrics, const QFont& font, bool highlighted);

}  // namespace dl
