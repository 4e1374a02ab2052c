/*
 * Lists a folder's files with one extension in lower-cased name order, then walks them from last
 * to first and hands each to a caller-supplied take(). A file is offered only when the start
 * second that its name gives is not after the window's end. The walk stops at the first file not
 * taken once at least one has been taken.
 */
#include "formats/PairGathering.h"

#include <algorithm>

#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {

std::vector<std::string> sortedPairFiles(const std::string& folder, const std::string& extension) {
    // Each pair is a (lower-cased file name, path), so std::sort orders by name whatever its case,
    // and by path when two names are equal.
    std::vector<std::pair<std::string, std::string>> keyed;
    for (std::string& path : findEntries(folder, "*" + extension, EntryKind::File))
        keyed.emplace_back(toLowerAscii(fileNameOf(path)), std::move(path));
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> paths;
    paths.reserve(keyed.size());
    for (auto& entry : keyed)
        paths.push_back(std::move(entry.second));
    return paths;
}

bool gatherInWindow(const std::string& folder, const std::string& extension,
                    const TimeWindowMs& window,
                    const std::function<bool(const std::string& path)>& take) {
    std::vector<std::string> files = sortedPairFiles(folder, extension);
    bool any = false;
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        // A file's first record is not earlier than the second its name gives.
        bool startsAfterWindow = GetFileStartTime(*file) * 1000 > window.endMs;
        bool taken = !startsAfterWindow && take(*file);
        if (taken) any = true;
        // Refusals before the first hit keep the walk going. After a hit, the first refusal ends
        // it, so older files lying beyond that gap are never offered.
        if (!taken && any) break;
    }
    return any;
}

}  // namespace dl
