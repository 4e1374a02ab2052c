/*
 * Owns at most one read-only private mapping of a whole file; open starts with close, and close
 * resets data_, size_ and open_ together.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace dl {

MappedFile::~MappedFile() {
    close();
}

// The moved-from object ends empty and closed, so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

bool MappedFile::open(const std::string& path) {
    close();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    size_ = size_t(info.st_size);
    // An empty file is not mapped because mmap refuses a zero length, so data_ stays null while
    // open_ becomes true.
    if (size_ > 0) {
        void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) {
            ::close(fd);
            size_ = 0;
            return false;
        }
        ::madvise(address, size_, MADV_SEQUENTIAL);
        data_ = static_cast<const uint8_t*>(address);
    }
    ::close(fd);
    open_ = true;
    return true;
}

void MappedFile::close() {
    // Only a non-null view was mapped, so an empty or never-opened file skips munmap.
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

}  // namespace dl
