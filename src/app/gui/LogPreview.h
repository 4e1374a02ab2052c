#pragma once
// The camera picture beside a loaded log: the key frame of the preview files (the videos
// that cover the log's span) at or just before a log record's time.

#include <memory>
#include <optional>
#include <string>

#include "catalogue/PreviewLoader.h"
#include "formats/CInfoVdxFile.h"
#include "playback/FrameDecoders.h"

namespace dl {

struct PreviewPicture {
    const ShownPicture* picture = nullptr;  // valid until the next call
    FRAMEINFOVIDEO frame;
};

class LogPreview {
  public:
    // The picture of the preview files at timeMs; none when no file covers it or the
    // frame does not decode.
    std::optional<PreviewPicture> pictureAt(const PreviewLoader& previews, int64_t timeMs);
    void clear() { index_.reset(); }

  private:
    const CInfoVdxFile* indexOf(const std::string& path);

    std::unique_ptr<CInfoVdxFile> index_;  // the last preview file's key frames
    std::string indexPath_;
    FrameDecoders decoders_;
};

}  // namespace dl
