/*
 * Forwards each display call to the frame sink, thumbnail sink or position listener set on it, and
 * does nothing where none is set. Recorder times are rewritten on the way through the shared
 * TimeCorrection. The last position is kept so it can be sent again when positionDetails()
 * arrives.
 */
#include "playback/CorrectedDisplays.h"

namespace dl {

PaneFrame CorrectedDisplays::corrected(const PaneFrame& frame) const {
    // A copy: only the shown frame's time changes, and the caller's frame is left as it was.
    PaneFrame shown = frame;
    shown.frame.time = correction_.apply(frame.frame.time);
    return shown;
}

void CorrectedDisplays::showFrame(const PaneFrame& frame) {
    if (frames_) frames_->showFrame(correction_.applied() ? corrected(frame) : frame);
}

void CorrectedDisplays::showBlank(int channel) {
    if (frames_) frames_->showBlank(channel);
}

void CorrectedDisplays::repaintAll() {
    if (frames_) frames_->repaintAll();
}

void CorrectedDisplays::showThumbnail(int pane, const PaneFrame& frame) {
    if (thumbnails_)
        thumbnails_->showThumbnail(pane, correction_.applied() ? corrected(frame) : frame);
}

void CorrectedDisplays::blankThumbnail(int pane) {
    if (thumbnails_) thumbnails_->blankThumbnail(pane);
}

void CorrectedDisplays::shiftThumbnails(int direction) {
    if (thumbnails_) thumbnails_->shiftThumbnails(direction);
}

void CorrectedDisplays::positionChanged(const FRAMEINFOVIDEO& data, double accelX, double accelY,
                                        double accelZ) {
    // Kept even when no listener is set, so a later positionDetails() can still forward it.
    positionSeen_ = true;
    position_ = data;
    accel_[0] = accelX;
    accel_[1] = accelY;
    accel_[2] = accelZ;
    forwardPosition();
}

void CorrectedDisplays::forwardPosition() {
    if (!listener_ || !positionSeen_) return;
    FRAMEINFOVIDEO shown = position_;
    // Unlike frames and thumbnails, the position's time goes through apply() without a check of
    // applied().
    shown.time = correction_.apply(position_.time);
    listener_->positionChanged(shown, accel_[0], accel_[1], accel_[2]);
}

void CorrectedDisplays::graphCursorMoved(int64_t timeMs) {
    if (listener_) listener_->graphCursorMoved(timeMs);
}

void CorrectedDisplays::playTimeBarMoved(int64_t oldMs, int64_t newMs) {
    if (listener_) listener_->playTimeBarMoved(oldMs, newMs);
}

void CorrectedDisplays::mapFollow() {
    if (listener_) listener_->mapFollow();
}

void CorrectedDisplays::playStopped() {
    if (listener_) listener_->playStopped();
}

void CorrectedDisplays::keyChannelFileChanged(int channel) {
    if (listener_) listener_->keyChannelFileChanged(channel);
}

void CorrectedDisplays::positionDetails(const PositionDetails& details) {
    if (!listener_) return;
    PositionDetails shown = details;
    shown.timeNote = correction_.note();
    // The shown times have the clock's error taken off: UTC lies that much nearer.
    if (shown.gpsOffsetMs && correction_.applied()) *shown.gpsOffsetMs -= correction_.errorMs;
    listener_->positionDetails(shown);
    // Sent after the details, so the listener sees the position under the same correction as the
    // note.
    forwardPosition();
}

}  // namespace dl
