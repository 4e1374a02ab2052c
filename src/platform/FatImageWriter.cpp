/*
 * Formats an already open card by running mkfs.fat on a sparse scratch file the size of the
 * device. Only the extents mkfs.fat wrote are then copied onto the device at the same offsets, and
 * the device is synced. Size and logical sector size come from block-device ioctls, or from fstat
 * and a fallback for plain files. The partition offset is passed to mkfs.fat as the hidden-sector
 * count.
 */
#include "platform/FatImageWriter.h"

#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace dl {
namespace {

// A scratch file removed when the object goes.
class ScratchImage {
  public:
    ScratchImage() {
        const char* folder = ::getenv("TMPDIR");
        path_ = std::string(folder && *folder ? folder : "/tmp") + "/drivlook-format-XXXXXX";
        // mkstemp replaces the six X's with a unique suffix and opens the file; on failure the
        // path is cleared so the destructor unlinks nothing.
        fd_ = ::mkstemp(path_.data());
        if (fd_ < 0) path_.clear();
    }
    ~ScratchImage() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
};

bool writeAll(int fd, const char* data, size_t size, off_t at) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        // A write interrupted by a signal is retried, a short write continues from where it
        // stopped, and zero bytes written counts as failure.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

// Copies every part of from that holds data onto to at the same offsets.
std::string copyWrittenParts(int from, int to, uint64_t sizeBytes) {
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    while (uint64_t(at) < sizeBytes) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        if (data < 0) break;  // only a hole is left
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        // If SEEK_HOLE fails, the rest is copied as data. Holes are never written, so those parts
        // of the card keep what they held.
        if (hole < 0) hole = off_t(sizeBytes);
        for (off_t pos = data; pos < hole;) {
            size_t chunk = size_t(std::min<off_t>(off_t(buffer.size()), hole - pos));
            ssize_t n = ::pread(from, buffer.data(), chunk, pos);
            if (n <= 0) return "cannot read the new file system back";
            if (!writeAll(to, buffer.data(), size_t(n), pos))
                return std::string("cannot write to the card: ") + std::strerror(errno);
            pos += n;
        }
        at = hole;
    }
    // An EINVAL from fsync, reported by a descriptor that cannot be synced, is not treated as an
    // error.
    if (::fsync(to) != 0 && errno != EINVAL)
        return std::string("cannot write to the card: ") + std::strerror(errno);
    // An empty string means success, here and in writeFatFileSystem.
    return "";
}

}  // namespace

uint64_t openDeviceBytes(int fd) {
    uint64_t size = 0;
    // BLKGETSIZE64 answers for block devices; for a plain image file the ioctl fails and fstat's
    // length is used, and 0 results when both fail.
    if (::ioctl(fd, BLKGETSIZE64, &size) == 0) return size;
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? uint64_t(info.st_size) : 0;
}

int openDeviceSectorBytes(int fd, int fallback) {
    int size = 0;
    if (::ioctl(fd, BLKSSZGET, &size) == 0 && size >= 512) return size;
    return fallback;
}

std::string writeFatFileSystem(const OpenDeviceFormat& format) {
    uint64_t sizeBytes = openDeviceBytes(format.fd);
    if (sizeBytes == 0) return "the card's size cannot be read";
    ScratchImage scratch;
    // ftruncate to the device size makes a sparse file that takes no room until it is written.
    if (scratch.fd() < 0 || ::ftruncate(scratch.fd(), off_t(sizeBytes)) != 0)
        return "no room for a scratch file";
    FatFormatRequest request = format.request;
    request.target = scratch.path();
    request.sectorBytes = openDeviceSectorBytes(format.fd, request.sectorBytes);
    // Counts the sectors before the volume: a partition at 4,194,304 bytes with 512-byte sectors
    // gives 8192.
    request.hiddenSectors = format.offsetBytes / uint64_t(request.sectorBytes);
    ProcessResult made = makeFatFileSystem(request);
    if (!made.succeeded()) return "mkfs.fat failed: " + made.output;
    return copyWrittenParts(scratch.fd(), format.fd, sizeBytes);
}

}  // namespace dl
