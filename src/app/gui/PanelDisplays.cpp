/*
 * Adapts the playback engine's sinks to the main panel. PanelFrameSink copies each decoded BGR
 * frame into a QImage and adds the frame's file and position within the current drive. It passes
 * both to the panes and keeps the last picture of channels 0 to 2, so restoreChannels can put them
 * back after the thumbnail grid. PanelPositionListener writes one position into the digits, car
 * signals, play-time panel, image information and both log panes. It adds GPS time and heading
 * only when logExtras is set.
 */
#include "app/gui/PanelDisplays.h"

#include <QImage>

#include "app/gui/CMainBackPanel.h"
#include "control/CGSensorControl.h"
#include "control/CNQCarSignal.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneVideo.h"
#include "control/CWndImgInfoPanel.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/TimeText.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

PaneFrameData paneFrameDataOf(const FRAMEINFOVIDEO& frame, int driveIndex, CDriveRecInfo* drive,
                              int channel) {
    PaneFrameData data = paneFrameDataOf(frame);
    data.driveIndex = driveIndex;
    // Without a drive, or with a channel outside the drive's channels, the data keeps only what
    // the single-argument overload filled plus driveIndex.
    if (drive && channel >= 0 && channel < CDriveRecInfo::kChannels) {
        // The frame entry lies in one of the channel's files: that file and its position.
        const CDriveRecChannel& source = drive->channel(channel);
        for (int f = 0; f < source.fileCount(); ++f) {
            const std::vector<FRAMEINFOVIDEO>& frames = source.file(f).frames();
            // The file is found by address: the frame reference must point inside that file's
            // frames vector, so a copied FRAMEINFOVIDEO matches no file and leaves the defaults.
            if (frames.empty() || &frame < frames.data() || &frame >= frames.data() + frames.size())
                continue;
            data.fileIndex = f;
            // Pointer difference gives the position: a frame at frames.data() + 5 gets frameNumber
            // 5.
            data.frameNumber = int(&frame - frames.data());
            data.frameCount = int(frames.size());
        }
    }
    return data;
}

std::pair<PaneFrameData, QImage> PanelFrameSink::paneContent(const PaneFrame& frame) const {
    // Missing pixels, a missing frame entry or a non-positive size give default data and a null
    // QImage, which the panes receive as is.
    if (!frame.bgr || !frame.frame || frame.width <= 0 || frame.height <= 0) return {};
    // The QImage only wraps the caller's buffer, using rowBytes so padded rows work. copy() below
    // gives the pane its own pixels, because the buffer lives only during the call.
    QImage view(frame.bgr, frame.width, frame.height, qsizetype(frame.rowBytes),
                QImage::Format_BGR888);
    // The current drive is asked for on each frame, so the file numbers follow drive changes. An
    // empty callback behaves as no drive.
    CDriveRecInfo* drive = currentDrive_ ? currentDrive_() : nullptr;
    return {paneFrameDataOf(*frame.frame, frame.driveIndex, drive, frame.channel), view.copy()};
}

void PanelFrameSink::showFrame(const PaneFrame& frame) {
    auto [data, picture] = paneContent(frame);
    show(frame.channel, data, picture);
}

void PanelFrameSink::showThumbnail(int pane, const PaneFrame& frame) {
    // Pane numbers outside the grid are ignored.
    if (pane < 0 || pane >= kPaneCount) return;
    auto [data, picture] = paneContent(frame);
    panel_.panes()->pane(pane)->SetFrame(data, picture);
}

void PanelFrameSink::blankThumbnail(int pane) {
    if (pane >= 0 && pane < kPaneCount) panel_.panes()->pane(pane)->blank();
}

void PanelFrameSink::shiftThumbnails(int direction) {
    CWndPanePanel* panes = panel_.panes();
    // Copies run in the direction of travel so that each source is read before it is overwritten.
    // With direction 1, pane 0 takes pane 1, pane 1 takes pane 2, and so on; the last pane keeps
    // its content because its source is out of range. Direction -1 mirrors this, and pane 0 is the
    // one left unchanged.
    const int first = direction > 0 ? 0 : kPaneCount - 1;
    for (int i = first; i >= 0 && i < kPaneCount; i += direction) {
        const int from = i + direction;
        if (from < 0 || from >= kPaneCount) break;
        CPaneVideo* source = panes->pane(from);
        panes->pane(i)->SetFrame(source->frame(), source->picture());
    }
}

void PanelFrameSink::showBlank(int channel) {
    show(channel, PaneFrameData{}, QImage());
}

void PanelFrameSink::show(int channel, const PaneFrameData& data, const QImage& picture) {
    // Only channels inside shown_ are remembered for restoreChannels; others still reach the
    // panes.
    if (channel >= 0 && channel < int(shown_.size())) shown_[size_t(channel)] = {picture, data};
    panel_.panes()->SetFrame(channel, data, picture);
}

void PanelFrameSink::restoreChannels() {
    for (int c = 0; c < int(shown_.size()); ++c)
        panel_.panes()->pane(c)->SetFrame(shown_[size_t(c)].data, shown_[size_t(c)].picture);
}

void PanelFrameSink::repaintAll() {
    panel_.panes()->RepaintAll();
}

void PanelPositionListener::positionChanged(const FRAMEINFOVIDEO& data, double accelX,
                                            double accelY, double accelZ) {
    // When gpsValid is 0, the speed and coordinate digits show "-", but the raw speed and
    // coordinates still go to the image information and log panes.
    const bool gps = data.gpsValid != 0;
    const double latitude = frameLatitude(data);
    const double longitude = frameLongitude(data);
    panel_.playTime()->setPlayTime(data.time);
    panel_.digit("DigitDateTime")->setValue(QString::fromStdString(stampText(data.time)));
    panel_.digit("DigitSpeed")->setValue(gps ? QString::number(data.speed) : "-");
    panel_.digit("DigitX")->setValue(accelerationText(float(accelX)));
    panel_.digit("DigitY")->setValue(accelerationText(float(accelY)));
    panel_.digit("DigitZ")->setValue(accelerationText(float(accelZ)));
    panel_.digit("DigitGps")
        ->setValue(gps ? QString::asprintf("%.5f, %.5f", latitude, longitude) : "-");
    panel_.carSignal()->setSignals(data.carSignals);
    panel_.imageInfo()->setPosition(data.speed, gps, latitude, longitude);

    PositionInfo info;
    info.entryName = entryName;
    info.recorderTime = data.time;
    info.gpsValid = gps;
    info.latitudeDeg = latitude;
    info.longitudeDeg = longitude;
    info.speedKmh = data.speed;
    // logExtras is set only while a log record is shown, so frame positions leave gpsTime and
    // heading at PositionInfo's defaults.
    if (logExtras) {
        info.gpsTime = logExtras->gpsTime;
        info.headingDeg = logExtras->headingDeg;
    }
    panel_.logInfo()->ShowPosition(info);
    panel_.logView()->ShowPosition(info);
}

void PanelPositionListener::graphCursorMoved(int64_t timeMs) {
    panel_.graph()->SetCursorTime(timeMs);
}

}  // namespace dl
