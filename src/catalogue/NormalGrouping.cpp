#include "catalogue/NormalGrouping.h"

#include "formats/EntryName.h"

namespace dl {

// Without both record times the span is 0, so endSeconds falls back to the start time taken from
// the name.
int64_t NormalFileSpan::durationSeconds() const {
    if (!firstRecordSeconds || !lastRecordSeconds) return 0;
    return *lastRecordSeconds - *firstRecordSeconds;
}

std::vector<int> GroupNormalFiles(const std::vector<NormalFileSpan>& files) {
    std::vector<int> groups;
    groups.reserve(files.size());
    int group = 0;
    int count = 0;
    // For every file after the first, the count is raised before the test. A new group starts when
    // the count passes kMaxFilesPerGroup or when continuesRecording rejects the previous end and
    // the next start.
    for (size_t i = 0; i < files.size(); ++i) {
        if (i == 0) {
            count = 1;
        } else if (++count > kMaxFilesPerGroup ||
                   !continuesRecording(files[i - 1].endSeconds(), files[i].startSeconds,
                                       files[i].path)) {
            ++group;
            count = 1;
        }
        groups.push_back(group);
    }
    return groups;
}

std::optional<int64_t> groupDurationSeconds(const std::vector<NormalFileSpan>& group) {
    if (group.empty()) return std::nullopt;
    const NormalFileSpan* last = &group.front();
    // Files with empty data are passed over, falling back to the front file. The result is
    // inclusive: records 100..159 give 60.
    for (const NormalFileSpan& file : group)
        if (!file.dataEmpty) last = &file;
    if (!group.front().firstRecordSeconds || !last->lastRecordSeconds) return std::nullopt;
    return *last->lastRecordSeconds - *group.front().firstRecordSeconds + 1;
}

}  // namespace dl
