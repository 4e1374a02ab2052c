/*
 * Opens a card file only after checking, on the open descriptor, that it is a regular file, and
 * reads from it with retries. probeFile, readFilePrefix and openRegularFile all start from
 * openRegularForReading.
 */
#include "platform/FileProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dl {
namespace {

// A descriptor of a regular file opened for reading, or -1.
int openRegularForReading(const std::string& path, long long* sizeBytes) {
    // O_NONBLOCK keeps a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. fstat on the descriptor checks the very file that was opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (sizeBytes) *sizeBytes = (long long)info.st_size;
    return fd;
}

ssize_t readRetrying(int fd, char* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, buffer + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // At the end of the file the count read so far is returned, so a short count means the
        // file was shorter.
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}  // namespace

FileProbe probeFile(const std::string& path, bool readOneByte) {
    FileProbe probe;
    int fd = openRegularForReading(path, &probe.sizeBytes);
    if (fd < 0) return probe;
    probe.opened = true;
    if (readOneByte) {
        char byte = 0;
        probe.byteRead = readRetrying(fd, &byte, 1) == 1;
    }
    ::close(fd);
    return probe;
}

std::optional<std::string> readFilePrefix(const std::string& path, size_t maxBytes) {
    int fd = openRegularForReading(path, nullptr);
    if (fd < 0) return std::nullopt;
    // The buffer is sized for maxBytes and then cut to what was read; maxBytes 0 gives an empty
    // string.
    std::string bytes(maxBytes, '\0');
    ssize_t n = readRetrying(fd, bytes.data(), maxBytes);
    ::close(fd);
    if (n < 0) return std::nullopt;
    bytes.resize(size_t(n));
    return bytes;
}

std::FILE* openRegularFile(const std::string& path) {
    int fd = openRegularForReading(path, nullptr);
    if (fd < 0) return nullptr;
    int flags = ::fcntl(fd, F_GETFL);
    // Clearing O_NONBLOCK makes the stream's reads block normally.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

bool deleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace dl
