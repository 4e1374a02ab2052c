/*
 * Copies and hashes files with plain POSIX calls, moving data in 1 MiB blocks and retrying writes
 * until every byte is out. Each copy goes to a mkstemp file beside its target, so the final rename
 * stays in one folder. copyFileAtomically copies and renames in one call. VerifiedCopy splits the
 * work: copy writes the temporary file and checks it by rereading it through sha256OnMedium,
 * commit later renames it with renameDurably, and fail and discard remove the temporary file
 * whenever a step goes wrong.
 */
#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/FileSearch.h"
#include "platform/Sha256.h"

namespace dl {
namespace {

// write may take fewer bytes than asked, so it loops; a write of 0 bytes counts as a failure so
// the loop cannot spin forever.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool copyContents(int from, int to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, buffer.data(), size_t(n))) return false;
    }
}

struct FreeDeleter {
    void operator()(char* block) const { std::free(block); }
};

// Hashes what fd reads; false (errno set) on a read error.
bool hashAligned(int fd, Sha256& hash) {
    constexpr size_t kBlockBytes = 1 << 20;
    // The block is aligned to 4096 because O_DIRECT descriptors reject unaligned buffers. On a
    // failed allocation ENOMEM is set, so the caller's strerror still gives a reason.
    std::unique_ptr<char, FreeDeleter> block(
        static_cast<char*>(std::aligned_alloc(4096, kBlockBytes)));
    if (!block) {
        errno = ENOMEM;
        return false;
    }
    for (;;) {
        ssize_t n = ::read(fd, block.get(), kBlockBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        hash.update(block.get(), size_t(n));
    }
}

}  // namespace

int renameDurably(const std::string& finished, const std::string& target) {
    int fd = ::open(finished.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    // The file's data is synced before the rename, so the new name never points at bytes that are
    // still only in the cache.
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0) return error;
    if (::rename(finished.c_str(), target.c_str()) != 0) return errno;
    // A target without a slash has the parent "", which stands for the current folder.
    std::string folder = parentFolderOf(target);
    int folderFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);  // some file systems cannot sync a folder; the file itself is safe
        ::close(folderFd);
    }
    return 0;
}

std::optional<std::string> sha256OnMedium(const std::string& path, std::string& problem) {
    problem.clear();
    for (bool direct : {true, false}) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (direct ? O_DIRECT : 0));
        if (fd < 0 && direct && errno == EINVAL) continue;  // no direct reading here
        if (fd < 0) {
            problem = std::strerror(errno);
            return std::nullopt;
        }
        // Written pages reach the medium, then leave the cache, so the reads below go to the
        // medium (direct reads skip the cache anyway).
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        Sha256 hash;
        bool read = hashAligned(fd, hash);
        // errno is saved before close, because close may change it.
        int error = errno;
        ::close(fd);
        if (read) return hash.hex();
        if (direct && error == EINVAL) continue;  // the file system refuses direct reads
        problem = std::strerror(error);
        return std::nullopt;
    }
    problem = std::strerror(EINVAL);
    return std::nullopt;
}

bool VerifiedCopy::fail(const std::string& path, const std::string& reason) {
    failedPath_ = path;
    reason_ = reason;
    discard();
    return false;
}

bool VerifiedCopy::copy(const std::string& source, const std::string& target) {
    discard();
    target_ = target;
    sha256_.clear();
    failedPath_.clear();
    reason_.clear();
    if (!isRegularFile(source)) return fail(source, "not a regular file");
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0) return fail(source, std::strerror(errno));
    // The temporary name sits in the target's folder, so commit's rename replaces the target
    // within one file system.
    temporary_ = target + ".XXXXXX";
    int to = ::mkstemp(temporary_.data());
    if (to < 0) {
        int error = errno;
        temporary_.clear();
        ::close(from);
        return fail(target, std::strerror(error));
    }
    ::fchmod(to, 0644);
    Sha256 written;
    std::vector<char> buffer(1 << 20);
    std::string failedPath;
    int error = 0;
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            failedPath = source;
            break;
        }
        if (n == 0) break;
        // The digest covers the bytes as they were read from the source, before they are written,
        // so the later reread compares what reached the medium with the source.
        written.update(buffer.data(), size_t(n));
        if (!writeAll(to, buffer.data(), size_t(n))) {
            // A write that returns 0 sets no errno; when errno reads 0 the failure is reported as
            // ENOSPC.
            error = errno != 0 ? errno : ENOSPC;
            failedPath = target;
            break;
        }
    }
    // A failed sync or close also fails the copy, since a write error may show up only there.
    if (error == 0 && ::fsync(to) != 0) error = errno, failedPath = target;
    if (::close(to) != 0 && error == 0) error = errno, failedPath = target;
    ::close(from);
    if (error != 0) return fail(failedPath, std::strerror(error));
    sha256_ = written.hex();
    // The copy read back from the medium must give the same digest.
    std::string problem;
    std::optional<std::string> reread = sha256OnMedium(temporary_, problem);
    if (!reread) return fail(target, problem);
    if (*reread != sha256_)
        return fail(target, "the copy read back from the medium differs from the source");
    return true;
}

bool VerifiedCopy::commit() {
    // There is nothing to commit after a failed copy, a discard or a commit already made.
    if (temporary_.empty()) return false;
    if (int error = renameDurably(temporary_, target_); error != 0)
        return fail(target_, std::strerror(error));
    temporary_.clear();
    return true;
}

void VerifiedCopy::discard() {
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool copyFileAtomically(const std::string& source, const std::string& target) {
    if (!isRegularFile(source)) return false;  // never a FIFO or device in a card's place
    int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0) return false;
    std::string temporary = target + ".XXXXXX";
    int to = ::mkstemp(temporary.data());
    if (to < 0) {
        ::close(from);
        return false;
    }
    ::fchmod(to, 0644);
    bool ok = copyContents(from, to);
    // fsync and close are called before ok is tested, so the descriptor is closed even after a
    // failed copy.
    ok = ::fsync(to) == 0 && ok;
    ok = ::close(to) == 0 && ok;
    ::close(from);
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace dl
