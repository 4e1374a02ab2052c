/*
 * Writes a file under a partial name beside its target and renames it over the target only on a
 * successful commit, so a failed or dropped write leaves the old target as it was. The caller must
 * call open first, then write and patch, then commit; abandon, which the destructor also calls,
 * removes an unfinished partial file. Every failure passes through fail, which clears ok_ and
 * keeps only the first reason, so later steps return false at once.
 */
#include "export/ReplacingFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FileCopy.h"

namespace dl {

ReplacingFile::ReplacingFile(std::string targetPath, uint64_t capacityBytes)
    : targetPath_(std::move(targetPath)),
      partialPath_(partialPathFor(targetPath_)),
      capacityBytes_(capacityBytes) {}

ReplacingFile::~ReplacingFile() {
    // Does nothing after a commit, because commit has already set file_ to null; only an
    // unfinished partial file is removed.
    abandon();
}

std::string ReplacingFile::partialPathFor(const std::string& targetPath) {
    return targetPath + ".partial";
}

FileError ReplacingFile::writeWhole(const std::string& targetPath, const std::string& bytes,
                                    uint64_t capacityBytes) {
    ReplacingFile file(targetPath, capacityBytes);
    // The && chain stops at the first failing step, and error() reports that step's reason.
    if (file.open() && file.write(bytes) && file.commit()) return {};
    return file.error();
}

FileError ReplacingFile::makeFolder(const std::string& path) {
    std::error_code error;
    // An existing folder is not reported as an error here, so making an existing folder succeeds.
    std::filesystem::create_directory(path, error);
    if (!error) return {};
    return {path, error.message()};
}

bool ReplacingFile::open() {
    // Calling open again drops any earlier partial file and its error, so the object can be
    // reused.
    abandon();
    error_ = {};
    // Cleared so that fail can tell a real errno from none and fall back to "write failed".
    errno = 0;
    file_ = std::fopen(partialPath_.c_str(), "wb");
    sizeBytes_ = 0;
    ok_ = file_ != nullptr;
    if (!ok_) fail(errno);
    return ok_;
}

bool ReplacingFile::fail(int errorNumber) {
    // Keeps the first reason only; later failures, such as a close after a failed write, do not
    // overwrite it.
    if (error_.empty())
        error_ = {targetPath_, errorNumber != 0 ? std::strerror(errorNumber) : "write failed"};
    ok_ = false;
    return false;
}

bool ReplacingFile::write(const void* data, size_t size) {
    if (!ok_) return false;
    // The capacity is checked before writing. For example, with a capacity of 100 and 60 bytes
    // written, a 50-byte write fails with ENOSPC because 50 > 40. The subtraction cannot wrap,
    // because sizeBytes_ never grows past the capacity.
    if (size > capacityBytes_ - sizeBytes_) return fail(ENOSPC);
    errno = 0;
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) return fail(errno);
    sizeBytes_ += size;
    return true;
}

bool ReplacingFile::patch(uint64_t offset, const void* data, size_t size) {
    if (!ok_) return false;
    // A patch may only overwrite bytes that are already written; it never extends the file.
    if (offset + size > sizeBytes_) return fail(EINVAL);
    errno = 0;
    if (std::fseek(file_, long(offset), SEEK_SET) != 0) return fail(errno);
    bool written = std::fwrite(data, 1, size, file_) == size;
    // Seeks back to the end even when the write failed, so later writes still append after a
    // successful patch.
    if (std::fseek(file_, 0, SEEK_END) != 0 || !written) return fail(errno);
    return true;
}

bool ReplacingFile::commit() {
    // Without an open file (never opened, or already committed or abandoned) this returns false
    // and records no error.
    if (file_ == nullptr) return false;
    errno = 0;
    bool good = ok_;
    if (good && (std::fflush(file_) != 0 || std::ferror(file_))) good = fail(errno);
    // The file is closed even when an earlier write failed, and a close failure counts only if
    // nothing failed before it.
    if (std::fclose(file_) != 0 && good) good = fail(errno);
    file_ = nullptr;
    // Synced before the rename: a stick pulled right after "Saved" holds the whole file.
    if (good)
        if (int error = renameDurably(partialPath_, targetPath_); error != 0) good = fail(error);
    std::error_code error;
    if (!good) {
        // The target is never touched on this path; only the partial file is removed.
        std::filesystem::remove(partialPath_, error);
        ok_ = false;
        return false;
    }
    return true;
}

void ReplacingFile::abandon() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    ok_ = false;
    std::error_code error;
    std::filesystem::remove(partialPath_, error);
}

}  // namespace dl
