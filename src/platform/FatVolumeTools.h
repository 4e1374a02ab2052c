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

// Names of the folders in the root of a FAT image.
std::vector<std::string> fatImageRootFolders(const std::string& image);
// Removes a folder and everything in it from the root of a FAT image.
bool removeFatImageFolder(const std::string& image, const std::string& name);

}  // namespace dl
