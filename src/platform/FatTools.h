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
    // Where the volume starts on its disk, in sectors; unset lets mkfs.fat ask the device.
    std::optional<uint64_t> hiddenSectors;
};

// Runs mkfs.fat with the FAT size, sectors per cluster (cluster / sector size) and label,
// and never a partition table of its own (a card keeps the one it has).
ProcessResult makeFatFileSystem(const FatFormatRequest& request);

enum class SurfaceCheck { Passed, ReadError, Cancelled };

// Reads every byte of a device or image in large blocks, reporting the percentage done;
// progress returning false cancels. This is the surface check of a full format.
SurfaceCheck checkSurface(const std::string& target, uint64_t totalBytes,
                          const std::function<bool(int percent)>& progress);
// The same on a device already open for reading.
SurfaceCheck checkSurfaceOf(int fd, uint64_t totalBytes,
                            const std::function<bool(int percent)>& progress);

// Where files of a card's volume are written: a mounted folder, or the FAT volume of a
// device or image that is not mounted. Paths are relative to the volume root with '/'.
class VolumeFiles {
  public:
    virtual ~VolumeFiles() = default;
    virtual bool makeFolder(const std::string& relative) const = 0;
    // Writes bytes as the file, replacing one that exists.
    virtual bool writeFile(const std::string& relative, const std::string& bytes) const = 0;
    // Copies a file of the host into the volume, replacing one that exists.
    virtual bool copyFileIn(const std::string& hostPath, const std::string& relative) const = 0;
    virtual std::optional<std::string> readFile(const std::string& relative) const = 0;
};

// The files of a mounted volume, under its mount point.
class FolderVolumeFiles : public VolumeFiles {
  public:
    explicit FolderVolumeFiles(std::string root) : root_(std::move(root)) {}
    bool makeFolder(const std::string& relative) const override;
    bool writeFile(const std::string& relative, const std::string& bytes) const override;
    bool copyFileIn(const std::string& hostPath, const std::string& relative) const override;
    std::optional<std::string> readFile(const std::string& relative) const override;

  private:
    std::string root_;
};

// Files inside a FAT file system on a device node or image file, by mtools. Paths are
// relative to the volume root with '/' separators ("config/set.ini").
class FatVolumeFiles : public VolumeFiles {
  public:
    explicit FatVolumeFiles(std::string target) : target_(std::move(target)) {}

    bool makeFolder(const std::string& relative) const override;
    bool writeFile(const std::string& relative, const std::string& bytes) const override;
    bool copyFileIn(const std::string& hostPath, const std::string& relative) const override;
    std::optional<std::string> readFile(const std::string& relative) const override;
    // The same, telling why when the volume itself cannot be read ("init: open:
    // Permission denied"); problem stays empty when only the file is missing.
    std::optional<std::string> readFile(const std::string& relative, std::string& problem) const;
    bool removeFile(const std::string& relative) const;

    const std::string& target() const { return target_; }

  private:
    ProcessResult run(const std::string& tool, std::vector<std::string> arguments) const;

    std::string target_;
};

}  // namespace dl
