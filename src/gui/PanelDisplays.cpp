/*
 * Connects the viewer session's frame and position callbacks to the main panel's widgets.
 * PanelFrameSink wraps decoded pictures as QImages and hands them to the pane panel: channel
 * frames go by channel, thumbnails by pane index, and shifting moves pictures between neighbouring
 * panes. PanelPositionListener writes each position into the digits, car signals, image
 * information, log information and log view, combining the frame with the last PositionDetails it
 * was given. clear() empties every one of these displays.
 */
#include "gui/PanelDisplays.h"

#include <QImage>

#include "app/TimeText.h"
#include "control/CGSensorControl.h"
#include "control/CNQCarSignal.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneVideo.h"
#include "control/CWndImgInfoPanel.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "formats/LogClock.h"
#include "gui/CMainBackPanel.h"

namespace dl {

PaneFrameData paneFrameDataOf(const PaneFrame& pane) {
    // Starts from the conversion of the bare frame, then overwrites the fields that only the
    // pane-level record carries.
    PaneFrameData data = paneFrameDataOf(pane.frame);
    data.driveIndex = pane.driveIndex;
    data.fileIndex = pane.fileIndex;
    data.frameNumber = pane.frameNumber;
    data.frameCount = pane.frameCount;
    data.eventName = pane.eventName;
    data.fileName = pane.fileName;
    return data;
}

namespace {

// The frame's picture as an image over its rows, without a copy.
QImage imageOf(const PaneFrame& frame) {
    // Missing data or a non-positive size gives a null image.
    if (!frame.bgr || frame.width <= 0 || frame.height <= 0) return {};
    // The image reads frame.bgr directly, so it is valid only as long as those rows are. Four
    // bytes per pixel are read as RGB32; any other value is read as packed 3-byte BGR.
    return QImage(frame.bgr, frame.width, frame.height, qsizetype(frame.rowBytes),
                  frame.bytesPerPixel == 4 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

// A copy of the picture (a thumbnail's rows are valid only during the call).
QImage pictureOf(const PaneFrame& frame) {
    return imageOf(frame).copy();
}

}  // namespace

// The channel's picture stays valid until its next picture or blank: the pane shows it as
// it is, drawn at the pane's size in the pane's pixel layout by the decode worker.
void PanelFrameSink::showFrame(const PaneFrame& frame) {
    panel_.panes()->SetFrame(frame.channel, paneFrameDataOf(frame), imageOf(frame));
}

PictureShape PanelFrameSink::pictureShape(int channel) const {
    // Only channels 0 to 2 have a shape; any other channel gets the default one. Sizes are in
    // device pixels, so a 320 x 180 pane at ratio 2 asks for 640 x 360.
    if (channel < 0 || channel > 2) return {};
    const CPaneVideo* pane = panel_.panes()->pane(channel);
    const QSize size = pane->size() * pane->devicePixelRatioF();
    return {size.width(), size.height()};
}

void PanelFrameSink::showThumbnail(int pane, const PaneFrame& frame) {
    // Pane numbers out of range are ignored, here and in blankThumbnail.
    if (pane < 0 || pane >= kPaneCount) return;
    panel_.panes()->pane(pane)->SetFrame(paneFrameDataOf(frame), pictureOf(frame));
}

void PanelFrameSink::blankThumbnail(int pane) {
    if (pane >= 0 && pane < kPaneCount) panel_.panes()->pane(pane)->blank();
}

// Walks in the direction of the shift so that each source is read before it is overwritten. With
// direction 1, pane i takes pane i+1 starting from 0, and the last pane keeps its picture. With
// -1, pane i takes pane i-1 starting from the end, and pane 0 keeps its picture.
void PanelFrameSink::shiftThumbnails(int direction) {
    CWndPanePanel* panes = panel_.panes();
    const int first = direction > 0 ? 0 : kPaneCount - 1;
    for (int i = first; i >= 0 && i < kPaneCount; i += direction) {
        const int from = i + direction;
        if (from < 0 || from >= kPaneCount) break;
        CPaneVideo* source = panes->pane(from);
        panes->pane(i)->SetFrame(source->frame(), source->picture());
    }
}

void PanelFrameSink::showBlank(int channel) {
    panel_.panes()->SetFrame(channel, PaneFrameData{}, QImage());
}

void PanelFrameSink::repaintAll() {
    panel_.panes()->RepaintAll();
}

void PanelPositionListener::positionChanged(const FRAMEINFOVIDEO& data, double accelX,
                                            double accelY, double accelZ) {
    // Without a valid fix, the speed and coordinate digits show "-" instead of numbers.
    const bool gps = data.gpsValid != 0;
    const double latitude = frameLatitude(data);
    const double longitude = frameLongitude(data);
    panel_.playTime()->setPlayTime(data.time);
    panel_.digit("DigitDateTime")->setValue(QString::fromStdString(format_.stampText(data.time)));
    panel_.digit("DigitSpeed")
        ->setValue(gps ? QString::number(format_.roundedSpeed(data.speed)) : "-");
    // With one channel enlarged, its pane sets the acceleration digits.
    if (panel_.panes()->layout() != PaneLayoutKind::Single) {
        panel_.digit("DigitX")->setValue(accelerationText(float(accelX)));
        panel_.digit("DigitY")->setValue(accelerationText(float(accelY)));
        panel_.digit("DigitZ")->setValue(accelerationText(float(accelZ)));
    }
    panel_.digit("DigitGps")
        ->setValue(gps ? QString::asprintf("%.5f, %.5f", latitude, longitude) : "-");
    panel_.carSignal()->setSignals(data.carSignals);
    panel_.imageInfo()->setPosition(data.speed, gps, latitude, longitude);

    // details_ holds the last positionDetails call, so it applies to every later position until it
    // is replaced or cleared.
    PositionInfo info;
    info.entryKind = details_.entryKind;
    info.entryName = details_.entryName;
    info.recorderTime = data.time;
    info.gpsValid = gps;
    info.latitudeDeg = latitude;
    info.longitudeDeg = longitude;
    info.speedKmh = data.speed;
    info.gpsTime = details_.gpsTime;
    // A frame's or memo's GPS time, told by the covering log's clock.
    if (!info.gpsTime && details_.gpsOffsetMs) {
        const int64_t utcMs = fieldsAsUtcMs(data.time) - *details_.gpsOffsetMs;
        info.gpsTime = systemTimeFromUtcSeconds(utcMs / 1000, uint16_t(utcMs % 1000));
    }
    info.headingDeg = details_.headingDeg;
    info.clockCheck = details_.clockCheck;
    info.timeNote = details_.timeNote;
    panel_.logInfo()->ShowPosition(info);
    panel_.logView()->ShowPosition(info);
}

void PanelPositionListener::clear() {
    // Clears the details first so that no stale offset or note applies to the next position.
    details_ = {};
    for (const char* name :
         {"DigitDateTime", "DigitSpeed", "DigitX", "DigitY", "DigitZ", "DigitGps"})
        panel_.digit(name)->setValue({});
    panel_.carSignal()->setSignals(0);
    panel_.imageInfo()->setPosition(0, false, 0, 0);
    panel_.logInfo()->ShowPosition({});
    panel_.logView()->ShowPosition({});
}

void PanelPositionListener::graphCursorMoved(int64_t timeMs) {
    panel_.graph()->SetCursorTime(timeMs);
}

}  // namespace dl
