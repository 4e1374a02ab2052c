#pragma once
// Gathering the index/data pairs of a channel or of the audio track from a card folder:
// by the time window a drive covers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dl {

// A span of play milliseconds. Begin may lie after end (a marker drive); a file is taken
// when its last record is at or after begin and its first record at or before end.
struct TimeWindowMs {
    int64_t beginMs = 0;
    int64_t endMs = 0;

    bool meets(int64_t firstMs, int64_t lastMs) const {
        return lastMs >= beginMs && firstMs <= endMs;
    }
};

// The files of folder ending in extension (".vdd"; case ignored), sorted by lower-cased name.
std::vector<std::string> sortedPairFiles(const std::string& folder, const std::string& extension);

// Walks the sorted files from the last to the first; take() loads a file and says whether
// it met the window (and kept it). Files whose name starts after the window's end are passed
// over unread; after the first file taken, the first one not taken ends the walk.
bool gatherInWindow(const std::string& folder, const std::string& extension,
                    const TimeWindowMs& window,
                    const std::function<bool(const std::string& path)>& take);

}  // namespace dl
