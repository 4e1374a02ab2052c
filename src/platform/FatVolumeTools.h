#pragma once
// The repair side of the FAT tools: fsck.fat on a device or image, and the folders in the
// root of an image that is not mounted (mtools), for the check-disk tool.

#include <atomic>
#include <string>
#include <vector>

#include "platform/ProcessRunner.h"

namespace dl {

// fsck.fat -n on a block device or image: reads only, so a cancel may stop it at once. Exit
// code 0 is clean, 1 errors found.
ProcessResult checkFatFileSystem(const std::string& target, const std::atomic<int>* cancel);
// fsck.fat -a on a block device or image; exit codes 0 (clean) and 1 (repaired) succeed.
ProcessResult repairFatFileSystem(const std::string& target, const std::atomic<int>* cancel);
bool fatRepairSucceeded(const ProcessResult& result);

struct FatRootEntry {
    std::string name;
    bool folder = false;
};

// The files and folders in the root of a FAT volume on a device or image (not mounted).
std::vector<FatRootEntry> fatImageRootEntries(const std::string& image);
// Removes a file, or a folder with everything in it, from the root of such a volume.
bool removeFatImageEntry(const std::string& image, const std::string& name, bool folder);

}  // namespace dl
