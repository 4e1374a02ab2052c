#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileSearch.h"
#include "platform/Sha256.h"

namespace dl {
namespace {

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

// Reads the whole file into hash; false (errno set) when it cannot be read.
bool hashFile(int fd, Sha256& hash) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        hash.update(buffer.data(), size_t(n));
    }
}

}  // namespace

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
        written.update(buffer.data(), size_t(n));
        if (!writeAll(to, buffer.data(), size_t(n))) {
            error = errno != 0 ? errno : ENOSPC;
            failedPath = target;
            break;
        }
    }
    if (error == 0 && ::fsync(to) != 0) error = errno, failedPath = target;
    if (::close(to) != 0 && error == 0) error = errno, failedPath = target;
    ::close(from);
    if (error != 0) return fail(failedPath, std::strerror(error));
    sha256_ = written.hex();
    // The copy read back must give the same digest.
    int back = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    Sha256 reread;
    if (back < 0 || !hashFile(back, reread)) {
        error = errno;
        if (back >= 0) ::close(back);
        return fail(target, std::strerror(error));
    }
    ::close(back);
    if (reread.hex() != sha256_) return fail(target, "the copy read back differs from the source");
    return true;
}

bool VerifiedCopy::commit() {
    if (temporary_.empty()) return false;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(target_, std::strerror(errno));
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
    ok = ::fsync(to) == 0 && ok;
    ok = ::close(to) == 0 && ok;
    ::close(from);
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace dl
