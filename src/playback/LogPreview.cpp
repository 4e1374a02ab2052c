/*
 * Finds the camera key frame to show for a log time. frameAt checks the preview files in their
 * listed order, skips any whose whole-second span misses the time, and loads the index of a
 * covering file through indexOf. indexOf keeps only the last loaded index with its path, so
 * repeated lookups in one file reuse it and moving to another file replaces it.
 */
#include "playback/LogPreview.h"

#include "formats/RecorderTime.h"

namespace dl {

namespace {

constexpr int kKeyFramesOnly = 1000;

}  // namespace

const CInfoVdxFile* LogPreview::indexOf(const std::string& path) {
    if (index_ && indexPath_ == path) return index_.get();
    auto index = std::make_unique<CInfoVdxFile>();
    // A failed load returns nullptr but leaves the previously cached index and path untouched.
    if (!index->Load(path, kKeyFramesOnly)) return nullptr;
    index_ = std::move(index);
    indexPath_ = path;
    return index_.get();
}

std::optional<PreviewFrame> LogPreview::frameAt(const PreviewLoader& previews, int64_t timeMs) {
    // Coverage is tested in whole seconds with both ends inclusive: 12345678 ms is checked as
    // second 12345.
    const int64_t seconds = timeMs / 1000;
    for (const PreviewFile& file : previews.files()) {
        if (seconds < file.firstSeconds || seconds > file.lastSeconds) continue;
        const CInfoVdxFile* index = indexOf(file.path);
        if (!index) continue;
        const FRAMEINFOVIDEO* chosen = nullptr;
        // Keeps the last frame in index order whose time is at or before timeMs.
        for (const FRAMEINFOVIDEO& frame : index->frames())
            if (TimeToMillis(frame.time) <= timeMs) chosen = &frame;
        // A file that covers the second but whose frames all start after timeMs is passed over for
        // the next file.
        if (!chosen) continue;
        return PreviewFrame{index->GetDataPath(),
                            chosen->frameType == 1 ? CodecKind::Jpeg : CodecKind::Mpeg4, *chosen};
    }
    return std::nullopt;
}

}  // namespace dl
