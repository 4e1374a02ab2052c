#pragma once
// FAT file systems through dosfstools and mtools: making one on a device or image file,
// and reading and writing files in it without mounting it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ProcessRunner.h"

namespace dl {

enum class FatType { Fat16, Fat32 };

struct FatFormatRequest {
    std::string target;  // block device node or image file
    FatType type = FatType::Fat32;
    int clusterBytes = 32768;
    int sectorBytes = 512;
    std::string label;
    int timeoutMs = 60000;
    const std::atomic<int>* cancelFlag = nullptr;
};

// Runs mkfs.fat with the FAT size, sectors per cluster (cluster / sector size) and label.
ProcessResult makeFatFileSystem(const FatFormatRequest& request);

enum class SurfaceCheck { Passed, ReadError, Cancelled };

// Reads every byte of a device or image in large blocks, reporting the percentage done;
// progress returning false cancels. This is the surface check of a full format.
SurfaceCheck checkSurface(const std::string& target, uint64_t totalBytes,
                          const std::function<bool(int percent)>& progress);

// Files inside a FAT file system on a device node or image file, by mtools. Paths are
// relative to the volume root with '/' separators ("config/set.ini").
class FatVolumeFiles {
  public:
    explicit FatVolumeFiles(std::string target) : target_(std::move(target)) {}

    bool makeFolder(const std::string& relative) const;
    // Writes bytes as the file, replacing one that exists.
    bool writeFile(const std::string& relative, const std::string& bytes) const;
    // Copies a file of the host into the volume, replacing one that exists.
    bool copyFileIn(const std::string& hostPath, const std::string& relative) const;
    std::optional<std::string> readFile(const std::string& relative) const;
    bool removeFile(const std::string& relative) const;

    const std::string& target() const { return target_; }

  private:
    ProcessResult run(const std::string& tool, std::vector<std::string> arguments) const;

    std::string target_;
};

}  // namespace dl
