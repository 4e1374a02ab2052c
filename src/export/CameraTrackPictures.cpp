/*
 * Hands decoded camera pictures to the redaction code. CameraTrackPictures walks a
 * CameraFrameSource, reads each frame's record, decodes it with the given FrameDecoder and returns
 * it at its shown size. followRegions builds one walker for each usable camera and lets the
 * RedactionPlan follow its regions through all of them at once. findSuggestions runs the face and
 * plate finder camera after camera, on a fresh walker each time. The walkers only hold references
 * to the caller's frame sources and decoders, so those must outlive each call, and every walk
 * moves the frame source's own position.
 */
#include "export/CameraTrackPictures.h"

#include <algorithm>
#include <memory>

#include "codec/FrameRecord.h"

namespace dl {

// A stored picture counts as a single field when its width is more than twice its height. 720×240
// gives 480 < 720, so it is shown as 720×480. 720×480 gives 960, which is not below 720, so it
// stays as it is. 640×320 is an exact tie and is not doubled.
PictureSize shownPictureSize(const PictureSize& stored) {
    bool doubled = 2 * stored.height < stored.width;
    return {stored.width, doubled ? 2 * stored.height : stored.height};
}

std::optional<PictureSize> cameraPictureSize(CameraFrameSource& frames) {
    std::string first;
    // firstRecord fills first; false means the camera has no frame to take a size from.
    if (!frames.firstRecord(first)) return std::nullopt;
    return shownPictureSize(
        pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(first.data()), first.size()));
}

void CameraTrackPictures::rewind(int64_t startMs) {
    frames_.rewind(startMs);
}

// The loop ends only when the frames run out. A frame whose record cannot be read, fails to decode
// or yields no picture moves on to the next frame instead of ending the walk.
bool CameraTrackPictures::next(TrackPicture& picture) {
    CameraFrame frame;
    while (frames_.next(frame)) {
        // record_ is a member, so its buffer is reused from frame to frame.
        if (!frames_.readRecord(record_)) continue;
        PictureSize stored =
            pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(record_.data()), record_.size());
        // The decoder gets the stored size; the line-doubled size is only worked out afterwards.
        if (!decoder_.decode(record_, stored.width, stored.height)) continue;
        PictureSize shown = shownPictureSize(stored);
        picture.timeMs = frame.timeMs;
        picture.width = shown.width;
        picture.height = shown.height;
        // Line doubling leaves the width alone, so the row length from the stored width also fits
        // the shown picture. A width of 720 gives 2160 bytes per row.
        picture.rowBytes = size_t(stored.width) * 3;
        // A changed height means a single field, so the decoder's doubled buffer of width ×
        // 2·height is used instead of the plain picture.
        picture.bgr = shown.height != stored.height ? decoder_.lineDoubled() : decoder_.picture();
        if (picture.bgr) return true;
    }
    return false;
}

bool followRegions(RedactionPlan& plan, const std::vector<CameraInputs>& cameras, int64_t endMs,
                   WorkerHost& host) {
    // startMs ends up as the earliest follow start among the cameras that are used. It sets where
    // the progress counts from.
    std::optional<int64_t> startMs;
    std::vector<std::unique_ptr<CameraTrackPictures>> pictures;
    std::vector<std::pair<int, TrackPictures*>> walks;
    for (const CameraInputs& inputs : cameras) {
        std::optional<int64_t> cameraStart = plan.followStartMs(inputs.camera);
        // A camera is left out when the plan has no follow start for it, when that start lies
        // after endMs, or when it lacks frames or a decoder.
        if (!cameraStart || *cameraStart > endMs || !inputs.frames || !inputs.decoder) continue;
        startMs = std::min(startMs.value_or(*cameraStart), *cameraStart);
        // pictures owns the walkers. walks keeps raw pointers to them, which stay valid while the
        // vector grows because unique_ptr targets do not move.
        pictures.push_back(std::make_unique<CameraTrackPictures>(*inputs.frames, *inputs.decoder));
        walks.emplace_back(inputs.camera, pictures.back().get());
    }
    // Having nothing to follow counts as done, not as cancelled. Past this point startMs always
    // has a value, because each pushed walk set it.
    if (walks.empty()) return true;
    host.setStatusText("Following the regions to hide");
    // The range is in whole seconds. startMs 2000 and endMs 65500 give 63500 / 1000 + 1 = 64, so
    // the range is 0 to 64.
    host.setProgressRange(0, int((endMs - *startMs) / 1000 + 1));
    bool done = plan.followCameras(walks, endMs, &host.cancelFlag(), [&](int64_t timeMs) {
        host.setProgressPos(int((timeMs - *startMs) / 1000));
    });
    // The status text is cleared whether the plan finished or was cancelled.
    host.setStatusText("");
    return done;
}

std::vector<RedactSuggestion> findSuggestions(FaceAndPlateFinder& finder,
                                              const std::vector<CameraInputs>& cameras,
                                              int64_t fromMs, int64_t toMs, int64_t everyMs,
                                              WorkerHost& host) {
    std::vector<RedactSuggestion> suggestions;
    for (const CameraInputs& inputs : cameras) {
        // Cancellation is checked between cameras, and what earlier cameras found is still
        // returned.
        if (host.cancelRequested()) break;
        if (!inputs.frames || !inputs.decoder) continue;
        // Each camera gets its own walker over its own frame source and decoder.
        CameraTrackPictures pictures(*inputs.frames, *inputs.decoder);
        // Camera indexes start at 0, so camera 0 is shown as "camera 1".
        host.setStatusText("camera " + std::to_string(inputs.camera + 1));
        // The progress restarts for each camera. fromMs 10000 and toMs 40000 give a range of 0 to
        // 31.
        host.setProgressRange(0, int((toMs - fromMs) / 1000 + 1));
        std::vector<RedactSuggestion> found = finder.findInStretch(
            inputs.camera, pictures, fromMs, toMs, everyMs, &host.cancelFlag(),
            [&](int64_t timeMs) { host.setProgressPos(int((timeMs - fromMs) / 1000)); });
        suggestions.insert(suggestions.end(), found.begin(), found.end());
    }
    host.setStatusText("");
    return suggestions;
}

}  // namespace dl
