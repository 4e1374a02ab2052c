#pragma once
// The camera picture beside a loaded log: the key frame of a camera's preview files (the
// videos that cover the log's span) at or just before a log record's time.

#include <memory>
#include <optional>
#include <string>

#include "formats/CInfoVdxFile.h"
#include "playback/PreviewLoader.h"

namespace dl {

struct PreviewFrame {
    std::string dataPath;
    CodecKind codecKind = CodecKind::Mpeg4;
    FRAMEINFOVIDEO frame;
};

class LogPreview {
  public:
    // The frame of the preview files at timeMs; none when no file covers it.
    std::optional<PreviewFrame> frameAt(const PreviewLoader& previews, int64_t timeMs);
    void clear() { index_.reset(); }

  private:
    const CInfoVdxFile* indexOf(const std::string& path);

    std::unique_ptr<CInfoVdxFile> index_;  // the last preview file's key frames
    std::string indexPath_;
};

}  // namespace dl
