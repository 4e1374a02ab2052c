/*
 * Collects the files of one camera channel whose index records overlap a time span: event files
 * first, then normal ones, each in ascending order. They are then added to files_ one by one, with
 * progress and an optional pause between files. A status of 2 stops both the gathering and the
 * adding, leaving whatever was added so far.
 */
#include "catalogue/PreviewLoader.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "catalogue/CatalogueScanner.h"
#include "formats/EntryName.h"
#include "formats/PairGathering.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {
namespace {

constexpr int kCancelRequested = 2;
constexpr int kPauseSliceMs = 20;

// The files of one listing that meet the span, in ascending order.
std::vector<PreviewFile> filesMeeting(const std::string& folder, int64_t beginSeconds,
                                      int64_t endSeconds, const std::atomic<int>& status) {
    const std::vector<std::string> paths = sortedPairFiles(folder, ".vdd");
    std::vector<PreviewFile> kept;
    // The walk goes from the latest name back, and the list is reversed at the end. Overlap is
    // inclusive: a span of 100..200 keeps a file with records 150..300 and drops one with 50..99.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        if (status.load() == kCancelRequested) break;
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

// Waits pauseMs, ending early on a cancel.
void pause(int pauseMs, const std::atomic<int>& status) {
    // Sleeps in slices of at most 20 ms and counts 20 per slice: pauseMs 50 sleeps three slices
    // (60 ms), and 0 sleeps not at all.
    for (int waited = 0; waited < pauseMs && status.load() != kCancelRequested;
         waited += kPauseSliceMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kPauseSliceMs, pauseMs)));
}

}  // namespace

void PreviewLoader::load(const std::string& root, int64_t beginSeconds, int64_t endSeconds,
                         std::atomic<int>& status, WorkerHost& host, int pauseMs) {
    files_.clear();
    // channel_ is zero-based: 0 reads "ch1".
    const std::string channelFolder = joinPath(root, "ch" + std::to_string(channel_ + 1));
    std::vector<PreviewFile> kept;
    for (const char* part : {"event", "normal"}) {
        std::vector<PreviewFile> found =
            filesMeeting(joinPath(channelFolder, part), beginSeconds, endSeconds, status);
        kept.insert(kept.end(), found.begin(), found.end());
    }
    host.setProgressRange(0, int(kept.size()));
    for (size_t i = 0; i < kept.size() && status.load() != kCancelRequested; ++i) {
        // There is no pause before the first file.
        if (i > 0) pause(pauseMs, status);
        files_.push_back(kept[i]);
        host.setProgressPos(int(i + 1));
    }
    DL_TRACE("postmessage load complete");
}

}  // namespace dl
