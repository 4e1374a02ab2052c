/*
 * Writes a pattern drawn for this run over the tested space in 1 MiB chunks, syncs it, then reads
 * it back through new descriptors and judges every 4 KiB block. Pattern makes and checks blocks,
 * transferAt moves whole chunks with pwrite and pread, and checkChunk adds each block's verdict to
 * MediumTestResult. readBack walks Stretch records that map positions in the tested space to
 * files: one record for the whole medium, one for each test file. The same Pattern must serve
 * writing and reading, because its run number is drawn once.
 */
#include "platform/MediumTest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "platform/FatImageWriter.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

constexpr uint64_t kMagic = 0x314b524f4b4c5244ULL;  // "DLROKRK1"
constexpr size_t kChunkBytes = 1 << 20;
// Each test file holds 512 MiB, so 3 GiB of free space takes six files.
constexpr uint64_t kTestFileBytes = uint64_t(512) << 20;
constexpr const char* kTestFolder = "drivlook-card-test";

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct FreeDeleter {
    void operator()(char* block) const { std::free(block); }
};
using Buffer = std::unique_ptr<char, FreeDeleter>;

Buffer alignedChunk() {
    // O_DIRECT needs buffers aligned to the block size; one 1 MiB chunk holds 256 blocks.
    return Buffer(static_cast<char*>(std::aligned_alloc(4096, kChunkBytes)));
}

// The pattern of one run: a block's first words name the pattern, the run and the block's
// offset; the rest follows from them, so no two blocks of a run are alike.
class Pattern {
  public:
    // Two random_device draws make a 64-bit run number, so a pattern left on the card by an
    // earlier run does not match this run's.
    Pattern() : run_(std::random_device{}() | (uint64_t(std::random_device{}()) << 32)) {}

    void fill(char* block, uint64_t offset) const {
        // A block is 512 words: the three header words, then a xorshift sequence seeded from the
        // run and the offset, so check can rebuild what any position should hold.
        uint64_t words[kMediumTestBlockBytes / 8];
        words[0] = kMagic;
        words[1] = run_;
        words[2] = offset;
        uint64_t state = run_ ^ (offset * 0x9E3779B97F4A7C15ULL) ^ 0xD1B54A32D192ED03ULL;
        for (size_t i = 3; i < std::size(words); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        std::memcpy(block, words, sizeof words);
    }

    enum class Found { Right, Aliased, Bad };

    // What a block read back at offset holds; writtenAt is where an aliased block was
    // written.
    Found check(const char* block, uint64_t offset, uint64_t& writtenAt) const {
        char expected[kMediumTestBlockBytes];
        fill(expected, offset);
        if (std::memcmp(block, expected, sizeof expected) == 0) return Found::Right;
        // A mismatched block counts as Aliased only when its header names this run and a
        // block-aligned offset and the whole block matches that offset's pattern; anything else,
        // including another run's data, is Bad.
        uint64_t head[3];
        std::memcpy(head, block, sizeof head);
        if (head[0] != kMagic || head[1] != run_ || head[2] % kMediumTestBlockBytes != 0)
            return Found::Bad;
        fill(expected, head[2]);
        if (std::memcmp(block, expected, sizeof expected) != 0) return Found::Bad;
        writtenAt = head[2];
        return Found::Aliased;
    }

  private:
    uint64_t run_;
};

// Opens for direct access where the file system allows it; tells which it got.
int openDirect(const std::string& path, int flags, bool& direct, mode_t mode = 0644) {
    // O_DIRECT bypasses the page cache; where the file system refuses it with EINVAL, a plain open
    // is tried and direct stays false.
    int fd = ::open(path.c_str(), flags | O_DIRECT | O_CLOEXEC, mode);
    direct = fd >= 0;
    if (fd < 0 && errno == EINVAL) fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    return fd;
}

// Writes (or reads) size bytes at offset in full; the bytes done, short when the medium
// refused (error then says why).
size_t transferAt(int fd, char* data, size_t size, uint64_t offset, bool write, int& error) {
    size_t done = 0;
    while (done < size) {
        // Interrupted calls are retried and partial transfers continued. A zero return counts as
        // ENOSPC when writing and EIO when reading, so error is set whenever the result is short.
        ssize_t n = write ? ::pwrite(fd, data + done, size - done, off_t(offset + done))
                          : ::pread(fd, data + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : (write ? ENOSPC : EIO);
            break;
        }
        done += size_t(n);
    }
    return done;
}

// Checks the blocks of a chunk read back from position on.
void checkChunk(const Pattern& pattern, const char* chunk, size_t bytes, uint64_t position,
                MediumTestResult& result) {
    // Only whole blocks are checked, so a partial tail left by a short read is not counted as
    // verified.
    for (size_t at = 0; at + kMediumTestBlockBytes <= bytes; at += kMediumTestBlockBytes) {
        uint64_t writtenAt = 0;
        Pattern::Found found = pattern.check(chunk + at, position + at, writtenAt);
        if (found == Pattern::Found::Right) {
            result.verifiedBytes += kMediumTestBlockBytes;
            continue;
        }
        // Only the first bad block and the first aliased block are kept; later ones just add
        // nothing to verifiedBytes.
        if (!result.firstBadOffset) result.firstBadOffset = position + at;
        if (found == Pattern::Found::Aliased && !result.aliasedFrom) result.aliasedFrom = writtenAt;
    }
}

// One file (or the whole medium) of the space tested: where it starts in the test and how
// many bytes it holds.
struct Stretch {
    std::string path;
    uint64_t position = 0;
    uint64_t bytes = 0;
};

// Reads the stretches back past the cache and checks them.
void readBack(const Pattern& pattern, const std::vector<Stretch>& stretches, uint64_t total,
              const MediumTestProgress& progress, MediumTestResult& result) {
    Buffer chunk = alignedChunk();
    Clock::time_point start = Clock::now();
    uint64_t done = 0;
    for (const Stretch& stretch : stretches) {
        bool direct = false;
        // The first stretch that cannot be opened ends the read-back, and its start becomes the
        // first bad offset.
        int fd = openDirect(stretch.path, O_RDONLY, direct);
        if (fd < 0) {
            result.error = stretch.path + ": " + std::strerror(errno);
            if (!result.firstBadOffset) result.firstBadOffset = stretch.position;
            break;
        }
        // Without O_DIRECT, the file's cached pages are dropped first, so the data comes from the
        // card and not from memory.
        if (!direct) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        for (uint64_t at = 0; at < stretch.bytes && !result.cancelled; at += kChunkBytes) {
            size_t size = size_t(std::min<uint64_t>(kChunkBytes, stretch.bytes - at));
            int error = 0;
            size_t got = transferAt(fd, chunk.get(), size, at, false, error);
            // position + at is the offset in the whole tested space, which is the offset the
            // writer put into each block's header.
            checkChunk(pattern, chunk.get(), got, stretch.position + at, result);
            if (got < size && !result.firstBadOffset)
                result.firstBadOffset = stretch.position + at + got;
            // The requested size is counted even after a short read, so progress still reaches
            // total.
            done += size;
            if (progress && !progress(1, done, total)) result.cancelled = true;
        }
        ::close(fd);
        if (result.cancelled) break;
    }
    result.readSeconds = secondsSince(start);
}

bool isBlockDevice(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
}

}  // namespace

// MB here means 10^6 bytes: 536,870,912 bytes in 10 s give about 53.7 MB/s, and zero seconds give
// 0.
double MediumTestResult::writeMBps() const {
    return writeSeconds > 0 ? double(testedBytes) / 1e6 / writeSeconds : 0;
}

double MediumTestResult::readMBps() const {
    return readSeconds > 0 ? double(testedBytes) / 1e6 / readSeconds : 0;
}

std::optional<uint64_t> freeBytesOf(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // The free blocks open to unprivileged users, times the fragment size.
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

MediumTestResult testWholeMedium(const std::string& target, const MediumTestProgress& progress) {
    MediumTestResult result;
    Pattern pattern;
    bool direct = false;
    // Exclusive for a block device: refused while it is mounted or another program holds it.
    struct stat info {};
    // O_EXCL on a block device asks for exclusive use, which fails while the device is mounted or
    // held elsewhere.
    bool device = ::stat(target.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
    int fd = openDirect(target, O_RDWR | (device ? O_EXCL : 0), direct);
    if (fd < 0) {
        result.error = target + ": " + std::strerror(errno);
        return result;
    }
    // A device's size comes from openDeviceBytes and an image's from stat, then it is rounded down
    // to whole blocks: 1,000,000 bytes gives a test of 999,424.
    uint64_t total = isBlockDevice(fd) ? openDeviceBytes(fd) : uint64_t(info.st_size);
    total -= total % kMediumTestBlockBytes;
    Buffer chunk = alignedChunk();
    Clock::time_point start = Clock::now();
    uint64_t written = 0;
    while (written < total) {
        size_t size = size_t(std::min<uint64_t>(kChunkBytes, total - written));
        // Each block is filled for its own offset in the target, so the block at 8,192 names
        // 8,192.
        for (size_t at = 0; at < size; at += kMediumTestBlockBytes)
            pattern.fill(chunk.get() + at, written + at);
        int error = 0;
        size_t done = transferAt(fd, chunk.get(), size, written, true, error);
        // Only whole blocks count: 6,000 of 8,192 bytes written advance written by 4,096.
        written += done - done % kMediumTestBlockBytes;
        if (done < size) {
            // The medium refused to take more: what follows is not there.
            result.firstBadOffset = written;
            result.error = std::string("writing stopped: ") + std::strerror(error);
            break;
        }
        if (progress && !progress(0, written, total)) {
            result.cancelled = true;
            break;
        }
    }
    // The sync falls inside the write timing, and its error does not replace an earlier one.
    if (::fsync(fd) != 0 && result.error.empty())
        result.error = std::string("syncing failed: ") + std::strerror(errno);
    result.writeSeconds = secondsSince(start);
    // testedBytes stays the planned total even when writing stopped early; the read-back covers
    // only what was written.
    result.testedBytes = total;
    // Read through a new descriptor: nothing the first one cached is reused.
    ::close(fd);
    // A cancel during writing skips the read-back.
    if (!result.cancelled) readBack(pattern, {{target, 0, written}}, written, progress, result);
    return result;
}

MediumTestResult testFreeSpace(const std::string& folder, const MediumTestProgress& progress) {
    MediumTestResult result;
    std::optional<uint64_t> free = freeBytesOf(folder);
    if (!free) {
        result.error = folder + ": " + std::strerror(errno);
        return result;
    }
    std::string testFolder = joinPath(folder, kTestFolder);
    // An existing test folder is reused.
    if (::mkdir(testFolder.c_str(), 0755) != 0 && errno != EEXIST) {
        result.error = testFolder + ": " + std::strerror(errno);
        return result;
    }
    Pattern pattern;
    // The free space is rounded down to whole blocks.
    uint64_t total = *free - *free % kMediumTestBlockBytes;
    std::vector<Stretch> stretches;
    Buffer chunk = alignedChunk();
    Clock::time_point start = Clock::now();
    uint64_t written = 0;
    bool full = false;
    // Each pass writes one file (TEST0000.BIN, TEST0001.BIN and so on) until the space is filled,
    // the file system is full or the run is cancelled.
    for (int index = 0; written < total && !full && !result.cancelled; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "TEST%04d.BIN", index);
        // The stretch's position is the number of bytes written so far, which is where it starts
        // in the tested space.
        Stretch stretch{joinPath(testFolder, name), written, 0};
        bool direct = false;
        int fd = openDirect(stretch.path, O_WRONLY | O_CREAT | O_TRUNC, direct);
        if (fd < 0) {
            // Running out of space when creating a file ends the writing without an error.
            if (errno != ENOSPC) result.error = stretch.path + ": " + std::strerror(errno);
            break;
        }
        stretches.push_back(stretch);
        uint64_t fileBytes = std::min(kTestFileBytes, total - written);
        for (uint64_t at = 0; at < fileBytes; at += kChunkBytes) {
            size_t size = size_t(std::min<uint64_t>(kChunkBytes, fileBytes - at));
            // The pattern takes the position in the tested space, not in the file: the first block
            // of TEST0001.BIN names 536,870,912, though it sits at offset 0 of its file.
            for (size_t block = 0; block < size; block += kMediumTestBlockBytes)
                pattern.fill(chunk.get() + block, written + block);
            int error = 0;
            size_t done = transferAt(fd, chunk.get(), size, at, true, error);
            done -= done % kMediumTestBlockBytes;
            written += done;
            stretches.back().bytes += done;
            if (done < size) {
                // A full file system ends the test's space; anything else is the card's fault.
                full = true;
                // ENOSPC only means the file system is full, so it sets neither an error nor a bad
                // offset.
                if (error != ENOSPC) {
                    result.firstBadOffset = written;
                    result.error = std::string("writing stopped: ") + std::strerror(error);
                }
                break;
            }
            if (progress && !progress(0, written, total)) {
                result.cancelled = true;
                break;
            }
        }
        // Each file is synced before it is closed, and the first failure is the one reported.
        if (::fsync(fd) != 0 && result.error.empty())
            result.error = std::string("syncing failed: ") + std::strerror(errno);
        ::close(fd);
    }
    result.writeSeconds = secondsSince(start);
    result.testedBytes = written;
    if (!result.cancelled) readBack(pattern, stretches, written, progress, result);
    // The test files and their folder are removed whether the test finished, failed or was
    // cancelled.
    for (const Stretch& stretch : stretches)
        ::unlink(stretch.path.c_str());
    ::rmdir(testFolder.c_str());
    return result;
}

}  // namespace dl
