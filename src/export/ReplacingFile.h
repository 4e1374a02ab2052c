#pragma once
// A file written beside its target and moved into place only when it is complete, so a
// failed or cancelled export never replaces (or truncates) the file that was there.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "export/ExportMessages.h"

namespace dl {

class ReplacingFile {
  public:
    static constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

    // capacityBytes stands for the free space of the disk: a write that would grow the file
    // past it fails as a full disk would (a seam for tests).
    explicit ReplacingFile(std::string targetPath, uint64_t capacityBytes = kUnlimited);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the partial file beside the target; false when it cannot be created.
    bool open();
    // Appends bytes; any failure clears ok() for good.
    bool write(const void* data, size_t size);
    bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written at offset (headers patched at the end).
    bool patch(uint64_t offset, const void* data, size_t size);
    bool patch(uint64_t offset, const std::string& bytes) {
        return patch(offset, bytes.data(), bytes.size());
    }

    uint64_t sizeBytes() const { return sizeBytes_; }
    bool ok() const { return ok_; }
    // The target and the reason of the first failure (empty while nothing failed).
    const FileError& error() const { return error_; }
    const std::string& targetPath() const { return targetPath_; }
    const std::string& partialPath() const { return partialPath_; }

    // Flushes, closes and renames the partial file over the target. False (and the partial
    // file removed, the target untouched) when any write failed or the rename fails.
    bool commit();
    // Closes and removes the partial file; the target stays as it was.
    void abandon();

    // The name of the partial file written for target.
    static std::string partialPathFor(const std::string& targetPath);
    // Writes a whole file this way; the failure, or an empty error when it was written.
    static FileError writeWhole(const std::string& targetPath, const std::string& bytes,
                                uint64_t capacityBytes = kUnlimited);
    // Creates a folder (its parent must exist); the failure, or an empty error.
    static FileError makeFolder(const std::string& path);

  private:
    // Records the reason of errorNumber (the first failure only) and clears ok().
    bool fail(int errorNumber);

    std::string targetPath_;
    std::string partialPath_;
    uint64_t capacityBytes_;
    std::FILE* file_ = nullptr;
    uint64_t sizeBytes_ = 0;
    bool ok_ = false;
    FileError error_;
};

}  // namespace dl
