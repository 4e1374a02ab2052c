// A fake-capacity stick for the tests: a FUSE file system with one file, "disk", that claims
// twice the bytes it keeps. Its second half aliases its first, as on the cheap sticks whose
// controller wraps writes past the real memory onto its start. A loop device over the file
// is the stick. Reads and writes bypass the kernel's cache of the file (direct I/O), so what
// is read is what the cells hold.
//
//   aliasing-disk REAL_MB MOUNT_FOLDER      (stays in the foreground until unmounted)
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kDiskPath = "/disk";
std::vector<char> cells;  // the memory the stick really has

off_t claimedBytes() {
    return off_t(cells.size()) * 2;
}

int getAttributes(const char* path, struct stat* info, fuse_file_info*) {
    std::memset(info, 0, sizeof *info);
    if (std::strcmp(path, "/") == 0) {
        info->st_mode = S_IFDIR | 0755;
        info->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
    info->st_mode = S_IFREG | 0644;
    info->st_nlink = 1;
    info->st_size = claimedBytes();
    return 0;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, kDiskPath + 1, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int openFile(const char* path, fuse_file_info* file) {
    if (std::strcmp(path, kDiskPath) != 0) return -ENOENT;
    file->direct_io = 1;
    return 0;
}

// Copies between buf and the cells that offsets [offset, offset + size) land on.
template <typename Copy>
int transfer(size_t size, off_t offset, Copy copy) {
    if (offset >= claimedBytes()) return 0;
    if (offset + off_t(size) > claimedBytes()) size = size_t(claimedBytes() - offset);
    size_t done = 0;
    while (done < size) {
        size_t cell = size_t(offset + off_t(done)) % cells.size();
        size_t run = std::min(size - done, cells.size() - cell);
        copy(cell, done, run);
        done += run;
    }
    return int(size);
}

int readFile(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    return transfer(size, offset, [buffer](size_t cell, size_t at, size_t run) {
        std::memcpy(buffer + at, cells.data() + cell, run);
    });
}

int writeFile(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info*) {
    return transfer(size, offset, [buffer](size_t cell, size_t at, size_t run) {
        std::memcpy(cells.data() + cell, buffer + at, run);
    });
}

int truncateFile(const char*, off_t, fuse_file_info*) {
    return 0;  // the stick's size is fixed
}

int syncFile(const char*, int, fuse_file_info*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    long megabytes = std::strtol(argv[1], nullptr, 10);
    if (megabytes <= 0) return 2;
    cells.assign(size_t(megabytes) << 20, 0);
    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.truncate = truncateFile;
    operations.fsync = syncFile;
    std::string program = argv[0], folder = argv[2];
    std::vector<char*> arguments = {program.data(), folder.data(), const_cast<char*>("-f"),
                                    const_cast<char*>("-s")};
    return fuse_main(int(arguments.size()), arguments.data(), &operations, nullptr);
}
