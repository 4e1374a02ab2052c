/*
 * Exports a stretch of one camera as JPEG stills. run first follows the redaction regions through
 * the whole stretch. It then walks the camera's frames from the start time and decodes the frames
 * that FrameSteps assigns a step (or every frame for MPEG-4). For each step it calls saveStill,
 * which hides the regions, encodes the picture, adds the export note as a JPEG comment and writes
 * the file through ReplacingFile. The run stops at the first still that cannot be written, at a
 * cancel, or past the end time.
 */
#include "export/StillConversionWorker.h"

#include <cstdio>

#include "codec/FrameRecord.h"
#include "export/CameraTrackPictures.h"
#include "export/ExportNote.h"
#include "export/FrameSteps.h"
#include "export/JpegComment.h"
#include "export/ReplacingFile.h"
#include "platform/FileSearch.h"
#include "redact/Obscure.h"

namespace dl {

std::string stillFileName(const std::string& folder, const SYSTEMTIME& time, int camera) {
    char name[64];
    std::snprintf(name, sizeof name, "%.4d.%.2d.%.2d. %.2d.%.2d.%.2d.%.2d_%s.jpg", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                  time.wMilliseconds / 10, cameraFileTag(camera));
    return joinPath(folder, name);
}

std::string timelessStillFileName(const std::string& folder, int number, int camera) {
    char name[64];
    std::snprintf(name, sizeof name, "still_%.4d_%s.jpg", number, cameraFileTag(camera));
    return joinPath(folder, name);
}

StillConversionWorker::StillConversionWorker(StillRequest request, CameraFrameSource& frames,
                                             FrameDecoder& decoder, FrameEncoder& encoder)
    : request_(std::move(request)), frames_(frames), decoder_(decoder), encoder_(encoder) {}

bool StillConversionWorker::saveStill(const CameraFrame& frame, int width, int height,
                                      bool doubled) {
    // A line-doubled picture has twice the decoded height, so the region, the copy size and the
    // encoder all use outHeight.
    const uint8_t* picture = doubled ? decoder_.lineDoubled() : decoder_.picture();
    int outHeight = doubled ? 2 * height : height;
    std::vector<RedactRegion> regions = redaction_.regionsAt(request_.camera, frame.timeMs);
    if (picture && !regions.empty()) {
        size_t rowBytes = size_t(width) * 3;
        // The regions are obscured in a copy, so the decoder's own buffer is left unchanged.
        hidden_.assign(picture, picture + rowBytes * size_t(outHeight));
        for (const RedactRegion& region : regions)
            obscureBgr(hidden_.data(), rowBytes, width, outHeight, region, redaction_.style());
        picture = hidden_.data();
    }
    // The record's segments (a JPEG recording's time and position) go along unless hidden.
    static const std::string kNoSegments;
    const bool hide = request_.hidePositionAndTime;
    // Returning true means a picture that cannot be encoded only skips this step and does not end
    // the run.
    if (picture == nullptr ||
        !encoder_.encode(picture, width, outHeight, request_.quality, hide ? kNoSegments : record_))
        return true;  // an unusable picture is skipped
    std::string jpeg(reinterpret_cast<const char*>(encoder_.data()), encoder_.size());
    const TimeCorrection& correction = request_.timeCorrection;
    jpeg = withJpegComment(jpeg,
                           exportNoteText({.sources = hashes_.of(frames_.currentFiles()),
                                           .hidden = redaction_.summary(frame.timeMs, frame.timeMs),
                                           .style = redaction_.style(),
                                           .timeCorrection = correction,
                                           .startMs = request_.startMs,
                                           .hidePositionAndTime = hide}));
    error_ = ReplacingFile::writeWhole(
        hide ? timelessStillFileName(request_.folder, written_ + 1, request_.camera)
             : stillFileName(request_.folder, correction.apply(frame.time), request_.camera),
        jpeg);
    if (!error_.empty()) return false;
    ++written_;
    return true;
}

int StillConversionWorker::run(WorkerHost& host) {
    redaction_ = RedactionPlan(request_.redactTracks, request_.redactStyle);
    // The regions are followed to the end time before any still is saved, so that saveStill can
    // ask for the regions at any frame. A cancel here ends the export before anything is written.
    if (!followRegions(redaction_, {{request_.camera, &frames_, &decoder_}}, request_.endMs,
                       host)) {
        host.finished(kExportCancelled);
        return kExportCancelled;
    }
    // The progress counts whole seconds plus one. For example, a start of 0 and an end of 59999
    // give the range 0..60.
    host.setProgressRange(0, int((request_.endMs - request_.startMs) / 1000 + 1));
    FrameSteps steps(request_.startMs, request_.endMs, request_.rate, frames_.frameRate());
    // Predicted MPEG-4 frames are decoded too, so every step gets its picture, not only
    // the steps that meet a key frame.
    bool decodeAll = frames_.codecKind() == CodecKind::Mpeg4;
    bool saved = true;
    frames_.rewind(request_.startMs);
    CameraFrame frame;
    while (saved && !host.cancelRequested() && frames_.next(frame)) {
        if (frame.timeMs > request_.endMs) break;
        int64_t step = steps.stepFor(frame.timeMs);
        // Frames between steps are skipped before reading, except with MPEG-4, where they are
        // still decoded below.
        if (step == FrameSteps::kNone && !decodeAll) continue;
        PictureSize size;
        bool decoded = frames_.readRecord(record_);
        if (decoded) {
            size = pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(record_.data()),
                                       record_.size());
            decoded = decoder_.decode(record_, size.width, size.height);
        }
        // Only now, after decoding, is a frame without a step dropped; its decode only keeps the
        // MPEG-4 decoder's state current.
        if (step == FrameSteps::kNone) continue;
        // The step is filled even when decoding failed, so the same step is not taken again.
        steps.fill(step);
        if (decoded)
            saved = saveStill(frame, size.width, size.height, 2 * size.height < size.width);
        host.setProgressPos(int((frame.timeMs - request_.startMs) / 1000 + 1));
    }
    // A failed save outranks a cancel, so a write error is reported even if a cancel came after
    // it.
    int code = !saved ? kExportFailed : host.cancelRequested() ? kExportCancelled : kExportDone;
    host.finished(code);
    return code;
}

}  // namespace dl
