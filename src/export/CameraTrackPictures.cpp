#include "export/CameraTrackPictures.h"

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

}  // namespace dl
