#pragma once
// The checks the scan runs on every file before it lists it. Files too short to hold a
// record are what the recorder leaves when it loses power: they are deleted, or left on the
// card and named when the card is kept as evidence.

#include <string>
#include <vector>

namespace dl {

// What opening a card does with files too short to hold a record.
enum class DamagedFiles {
    Delete,  // delete them (the recorder's own behaviour)
    Keep,    // leave them where they are and list them
};

// The damaged files an opening found: those it deleted and those it left on the card.
// The policy for a card folder: a folder that holds a backup manifest is evidence and is
// never changed, whatever was chosen.
DamagedFiles damagedFilesFor(const std::string& cardFolder, DamagedFiles chosen);

struct DamagedFileReport {
    std::vector<std::string> deleted;
    std::vector<std::string> left;

    bool empty() const { return deleted.empty() && left.empty(); }
};

enum class FileCheck {
    Failed,    // cannot be opened or read: left out of the lists
    Passed,    // readable
    TooShort,  // too short to hold a record: deleted or left as the policy says; counts as
               // passed but is left out
};

struct FileCheckResult {
    FileCheck outcome = FileCheck::Failed;
    bool deleted = false;  // the file is gone

    // Notes a too-short file in the report as deleted or left.
    void report(const std::string& path, DamagedFileReport& damaged) const;
};

inline constexpr long long kMinDataFileBytes = 30;
inline constexpr long long kMinIndexFileBytes = 10;

// Data files (video data, memo stills, logs): unopenable fails; under 30 bytes too short.
FileCheckResult dataFileCheck(const std::string& path, DamagedFiles damaged);

// Video index files: unopenable passes (the data file can be scanned instead); under 10
// bytes too short.
FileCheckResult indexFileCheck(const std::string& path, DamagedFiles damaged);

// Deletes a damaged file when the policy says so and notes it in the report as deleted, or
// as left when it is kept or cannot be deleted.
void removeDamagedFile(const std::string& path, DamagedFiles damaged, DamagedFileReport& report);

}  // namespace dl
