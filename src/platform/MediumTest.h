#pragma once
// A test of what a memory card really holds and how fast: every 4 KiB block of the space
// tested gets a pattern that carries its own position and a number of this run, is synced
// to the card, and is read back past the page cache. A block that comes back with another
// block's position shows a card that claims more than it has (its writes wrap onto earlier
// cells); any other difference is a bad block. The space is either the whole device or
// image (overwritten), or the free space of a mounted file system (test files that are
// removed afterwards).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dl {

inline constexpr uint64_t kMediumTestBlockBytes = 4096;

struct MediumTestResult {
    uint64_t testedBytes = 0;    // written (the free space or the whole medium)
    uint64_t verifiedBytes = 0;  // read back right
    double writeSeconds = 0;     // writing and syncing
    double readSeconds = 0;
    std::optional<uint64_t> firstBadOffset;  // into the space tested
    // The first block found holding another block's pattern: where it was written.
    std::optional<uint64_t> aliasedFrom;
    bool cancelled = false;
    std::string error;  // why the test could not run to its end ("" when it did)

    bool fakeCapacity() const { return aliasedFrom.has_value(); }
    double writeMBps() const;
    double readMBps() const;
};

// Progress: the phase (0 writing, 1 reading) and the bytes done of the phase; returning
// false cancels.
using MediumTestProgress = std::function<bool(int phase, uint64_t done, uint64_t total)>;

// Overwrites the whole block device or image file with the pattern (a device is opened for
// exclusive access: the kernel refuses while it is mounted or held), then reads it back.
MediumTestResult testWholeMedium(const std::string& target, const MediumTestProgress& progress);

// Fills the free space of the file system that holds folder with test files in a folder of
// their own ("drivlook-card-test"), reads them back, and removes them.
MediumTestResult testFreeSpace(const std::string& folder, const MediumTestProgress& progress);

// The free bytes of the file system holding folder; nullopt when it cannot be told.
std::optional<uint64_t> freeBytesOf(const std::string& folder);

}  // namespace dl
