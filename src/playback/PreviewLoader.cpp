#include "playback/PreviewLoader.h"

#include <algorithm>
#include <thread>

#include "catalogue/CatalogueScanner.h"
#include "formats/EntryName.h"
#include "formats/PairGathering.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// The files of one listing that meet the span, in ascending order.
std::vector<PreviewFile> filesMeeting(const std::string& folder, int64_t beginSeconds,
                                      int64_t endSeconds, const SharedLoadStatus& status) {
    const std::vector<std::string> paths = sortedPairFiles(folder, ".vdd");
    std::vector<PreviewFile> kept;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        if (status.load() == LoadStatus::CancelRequested) break;
        // A file named after the span's end cannot meet it: no need to read its index.
        if (GetFileStartTime(*path) > endSeconds) continue;
        const IndexRecordTimes times = readIndexRecordTimes(*path);
        if (!times.firstSeconds || !times.lastSeconds) continue;
        if (*times.lastSeconds >= beginSeconds && *times.firstSeconds <= endSeconds)
            kept.push_back({*path, *times.firstSeconds, *times.lastSeconds});
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

}  // namespace

void PreviewLoader::load(const std::string& root, int64_t beginSeconds, int64_t endSeconds,
                         SharedLoadStatus& status, WorkerHost& host) {
    files_.clear();
    std::vector<PreviewFile> kept;
    for (const char* part : {"event", "normal"}) {
        const std::string relative = "ch" + std::to_string(channel_ + 1) + "/" + part;
        const std::optional<std::string> folder = resolvePath(root, relative, EntryKind::Folder);
        if (!folder) continue;
        std::vector<PreviewFile> found = filesMeeting(*folder, beginSeconds, endSeconds, status);
        kept.insert(kept.end(), found.begin(), found.end());
    }
    host.setProgressRange(0, int(kept.size()));
    for (size_t i = 0; i < kept.size() && status.load() != LoadStatus::CancelRequested; ++i) {
        // Let the window take its turn between files; nothing waits here.
        std::this_thread::yield();
        files_.push_back(kept[i]);
        host.setProgressPos(int(i + 1));
    }
    DL_TRACE("postmessage load complete");
}

}  // namespace dl
