#pragma once
// The checks the scan runs on every file before it lists it. Files too short to hold a
// record are deleted: the recorder leaves them behind when it loses power.

#include <string>

namespace dl {

enum class FileCheck {
    Failed,   // cannot be opened or read: left out of the lists
    Passed,   // readable
    Deleted,  // too short: deleted (or tried to) and left out; counts as passed
};

struct FileCheckResult {
    FileCheck outcome = FileCheck::Failed;
    bool deleted = false;  // the file is gone
};

inline constexpr long long kMinDataFileBytes = 30;
inline constexpr long long kMinIndexFileBytes = 10;

// Data files (video data, memo stills, logs): unopenable fails; under 30 bytes deleted.
FileCheckResult dataFileCheck(const std::string& path);

// Video index files: unopenable passes (the data file can be scanned instead); under 10
// bytes deleted.
FileCheckResult indexFileCheck(const std::string& path);

}  // namespace dl
