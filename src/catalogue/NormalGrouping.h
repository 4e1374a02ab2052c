#pragma once
// Grouping of the normal list: consecutive files with gaps of at most ten seconds form one
// continuous recording of up to six files that never crosses the start of an hour.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dl {

// What the grouping needs of one normal file, in the sorted order of the list.
struct NormalFileSpan {
    std::string path;
    int64_t startSeconds = 0;  // from the file name
    // First and last record times of the file's index as local seconds; none when the
    // index holds no record.
    std::optional<int64_t> firstRecordSeconds;
    std::optional<int64_t> lastRecordSeconds;
    bool dataEmpty = false;  // the data file has no bytes

    int64_t durationSeconds() const;
    int64_t endSeconds() const { return startSeconds + durationSeconds(); }
};

// The group number of every file, in order; groups are numbered from 0.
std::vector<int> GroupNormalFiles(const std::vector<NormalFileSpan>& files);

// The duration value of a group: last record of its last file with data minus the first
// record of its first file, plus one second; none when either index holds no record.
std::optional<int64_t> groupDurationSeconds(const std::vector<NormalFileSpan>& group);

}  // namespace dl
