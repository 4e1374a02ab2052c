#pragma once
// One camera's preview list for loaded logs: the channel's event and normal video files
// whose recorded span meets the logs' span, so the previews can show that stretch.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WorkerHost.h"
#include "playback/LoadResult.h"

namespace dl {

struct PreviewFile {
    std::string path;  // the ".vdd" file
    int64_t firstSeconds = 0;
    int64_t lastSeconds = 0;
};

class PreviewLoader {
  public:
    explicit PreviewLoader(int channel) : channel_(channel) {}

    // Lists root/ch<n>/event then root/ch<n>/normal (folder names in any case; each listing
    // sorted by name, walked from its end) and keeps the files whose index span meets
    // [beginSeconds, endSeconds]. The host's progress runs over the kept files, one step
    // per file; a cancel request ends the walk.
    void load(const std::string& root, int64_t beginSeconds, int64_t endSeconds,
              SharedLoadStatus& status, WorkerHost& host);
    void clear() { files_.clear(); }

    int channel() const { return channel_; }
    // Kept files in listing order (event files first, each listing ascending).
    const std::vector<PreviewFile>& files() const { return files_; }

  private:
    int channel_;
    std::vector<PreviewFile> files_;
};

}  // namespace dl
