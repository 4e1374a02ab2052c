#include "export/CameraTrackPictures.h"

#include <algorithm>
#include <memory>

#include "codec/FrameRecord.h"

namespace dl {

void CameraTrackPictures::rewind(int64_t startMs) {
    frames_.rewind(startMs);
}

bool CameraTrackPictures::next(TrackPicture& picture) {
    CameraFrame frame;
    while (frames_.next(frame)) {
        if (!frames_.readRecord(record_)) continue;
        PictureSize stored =
            pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(record_.data()), record_.size());
        if (!decoder_.decode(record_, stored.width, stored.height)) continue;
        bool doubled = 2 * stored.height < stored.width;
        picture.timeMs = frame.timeMs;
        picture.width = stored.width;
        picture.height = doubled ? 2 * stored.height : stored.height;
        picture.rowBytes = size_t(stored.width) * 3;
        picture.bgr = doubled ? decoder_.lineDoubled() : decoder_.picture();
        if (picture.bgr) return true;
    }
    return false;
}

bool followRegions(RedactionPlan& plan, const std::vector<CameraInputs>& cameras, int64_t endMs,
                   WorkerHost& host) {
    std::optional<int64_t> startMs;
    std::vector<std::unique_ptr<CameraTrackPictures>> pictures;
    std::vector<std::pair<int, TrackPictures*>> walks;
    for (const CameraInputs& inputs : cameras) {
        std::optional<int64_t> cameraStart = plan.followStartMs(inputs.camera);
        if (!cameraStart || *cameraStart > endMs || !inputs.frames || !inputs.decoder) continue;
        startMs = std::min(startMs.value_or(*cameraStart), *cameraStart);
        pictures.push_back(std::make_unique<CameraTrackPictures>(*inputs.frames, *inputs.decoder));
        walks.emplace_back(inputs.camera, pictures.back().get());
    }
    if (walks.empty()) return true;
    host.setStatusText("Following the regions to hide");
    host.setProgressRange(0, int((endMs - *startMs) / 1000 + 1));
    bool done = plan.followCameras(walks, endMs, &host.cancelFlag(), [&](int64_t timeMs) {
        host.setProgressPos(int((timeMs - *startMs) / 1000));
    });
    host.setStatusText("");
    return done;
}

}  // namespace dl
