/*
 * Builds command lines for dosfstools and mtools, runs them through runProcess, and reads a whole
 * device for the surface check. makeFatFileSystem turns a FatFormatRequest into one mkfs.fat call.
 * FatVolumeFiles sends every file operation through run, which adds the image option and the
 * target. Writing and reading inside the volume go through a ScratchFile on the host, because
 * mcopy copies between host files and volume paths. FolderVolumeFiles does the same operations
 * under a mount point with the host copy and read helpers.
 */
#include "platform/FatTools.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

constexpr int kToolTimeoutMs = 60000;

// Turns a volume-relative path into an mtools drive path and adds the root slash when it is
// missing: "config/set.ini" and "/config/set.ini" both give "::/config/set.ini", and "" gives
// "::/".
std::string volumePath(const std::string& relative) {
    return relative.empty() || relative[0] != '/' ? "::/" + relative : "::" + relative;
}

// A host file that is removed when the object goes.
class ScratchFile {
  public:
    // mkstemp creates the file under a unique name and only its path is kept, so the tools can
    // open it by name. When mkstemp fails the path stays empty, and callers must check for that.
    // TMPDIR is used when it is set and not empty, otherwise /tmp.
    ScratchFile() {
        std::string pattern = "/tmp/drivlook-fat-XXXXXX";
        const char* folder = ::getenv("TMPDIR");
        if (folder && *folder) pattern = std::string(folder) + "/drivlook-fat-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
            path_ = pattern;
        }
    }
    ~ScratchFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

ProcessResult makeFatFileSystem(const FatFormatRequest& request) {
    // Sectors per cluster: 32768-byte clusters on 512-byte sectors give 64. A zero or negative
    // sector size, or a cluster smaller than a sector, gives 0, which is raised to 1.
    int sectors = request.sectorBytes > 0 ? request.clusterBytes / request.sectorBytes : 0;
    if (sectors < 1) sectors = 1;
    std::vector<std::string> arguments = {"mkfs.fat", "-F",
                                          request.type == FatType::Fat32 ? "32" : "16", "-s",
                                          std::to_string(sectors)};
    if (request.sectorBytes != 512) {
        arguments.push_back("-S");
        arguments.push_back(std::to_string(request.sectorBytes));
    }
    if (request.hiddenSectors) {
        arguments.push_back("-h");
        arguments.push_back(std::to_string(*request.hiddenSectors));
    }
    arguments.push_back("--mbr=n");
    arguments.insert(arguments.end(), {"-n", request.label, request.target});
    ProcessOptions options;
    options.timeoutMs = request.timeoutMs;
    options.cancel = request.cancelFlag;
    return runProcess(arguments, options);
}

namespace {

// Opens for reading past the page cache, so the check reads the medium itself; plain
// reading where direct access is not supported.
int openForSurfaceCheck(const std::string& target) {
    // Some files and file systems refuse O_DIRECT, and then a plain open is tried, so a failure is
    // reported only when neither open works.
    int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    return fd >= 0 ? fd : ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

SurfaceCheck checkSurface(const std::string& target, uint64_t totalBytes,
                          const std::function<bool(int percent)>& progress) {
    int fd = openForSurfaceCheck(target);
    if (fd < 0) return SurfaceCheck::ReadError;
    SurfaceCheck outcome = checkSurfaceOf(fd, totalBytes, progress);
    ::close(fd);
    return outcome;
}

SurfaceCheck checkSurfaceOf(int fd, uint64_t totalBytes,
                            const std::function<bool(int percent)>& progress) {
    // The 4 MiB blocks are aligned to 4096 bytes because O_DIRECT reads need an aligned buffer; a
    // failed allocation gives ReadError before any read.
    constexpr size_t kBlockBytes = 4 << 20;
    std::unique_ptr<char, decltype(&std::free)> block(
        static_cast<char*>(std::aligned_alloc(4096, kBlockBytes)), &std::free);
    uint64_t done = 0;
    SurfaceCheck outcome = block ? SurfaceCheck::Passed : SurfaceCheck::ReadError;
    // With totalBytes 0 the loop runs until the device reports its end, and progress stays at 0.
    // Otherwise progress is asked before each block: at 2 GiB done of 8 GiB it gets 25, and false
    // stops the check with Cancelled.
    while (outcome == SurfaceCheck::Passed && (totalBytes == 0 || done < totalBytes)) {
        int percent = totalBytes == 0 ? 0 : int(done * 100 / totalBytes);
        if (!progress(percent)) {
            outcome = SurfaceCheck::Cancelled;
            break;
        }
        ssize_t n = ::read(fd, block.get(), kBlockBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) outcome = SurfaceCheck::ReadError;
        // Zero is the end of the device; the check after the loop decides whether that end came
        // too early.
        if (n <= 0) break;
        done += uint64_t(n);
    }
    if (outcome == SurfaceCheck::Passed && totalBytes != 0 && done < totalBytes)
        outcome = SurfaceCheck::ReadError;  // the device ended early
    // The whole card was read: the last report, and the last moment to cancel.
    if (outcome == SurfaceCheck::Passed && !progress(100)) outcome = SurfaceCheck::Cancelled;
    return outcome;
}

bool FolderVolumeFiles::makeFolder(const std::string& relative) const {
    return makeFolders(joinPath(root_, relative));
}

bool FolderVolumeFiles::writeFile(const std::string& relative, const std::string& bytes) const {
    return writeFileAtomically(joinPath(root_, relative), bytes);
}

bool FolderVolumeFiles::copyFileIn(const std::string& hostPath, const std::string& relative) const {
    return copyFileAtomically(hostPath, joinPath(root_, relative));
}

std::optional<std::string> FolderVolumeFiles::readFile(const std::string& relative) const {
    return readFileBytes(joinPath(root_, relative));
}

ProcessResult FatVolumeFiles::run(const std::string& tool,
                                  std::vector<std::string> arguments) const {
    // Each tool gets -i and the target first: run("mmd", {"::/config"}) runs mmd -i <target>
    // ::/config.
    arguments.insert(arguments.begin(), {tool, "-i", target_});
    ProcessOptions options;
    options.timeoutMs = kToolTimeoutMs;
    // Cards and images need not have a geometry mtools would accept as a floppy's.
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    return runProcess(arguments, options);
}

bool FatVolumeFiles::makeFolder(const std::string& relative) const {
    // When mdir succeeds the folder already exists, which counts as made; mmd runs only otherwise.
    if (run("mdir", {"-b", volumePath(relative)}).succeeded()) return true;
    return run("mmd", {volumePath(relative)}).succeeded();
}

bool FatVolumeFiles::copyFileIn(const std::string& hostPath, const std::string& relative) const {
    // Only regular files are copied in, so a FIFO or device given as hostPath never reaches mcopy.
    if (!isRegularFile(hostPath)) return false;
    return run("mcopy", {"-o", "-n", hostPath, volumePath(relative)}).succeeded();
}

bool FatVolumeFiles::writeFile(const std::string& relative, const std::string& bytes) const {
    // The bytes reach the volume through a host file, and the scratch file is removed when
    // writeFile returns.
    ScratchFile scratch;
    if (scratch.path().empty() || !writeFileAtomically(scratch.path(), bytes)) return false;
    return copyFileIn(scratch.path(), relative);
}

std::optional<std::string> FatVolumeFiles::readFile(const std::string& relative) const {
    ScratchFile scratch;
    if (scratch.path().empty()) return std::nullopt;
    // mcopy copies from the volume into the scratch file, and then the host copy is read; a
    // missing file and an unreadable volume both end here as nullopt.
    if (!run("mcopy", {"-o", "-n", volumePath(relative), scratch.path()}).succeeded())
        return std::nullopt;
    return readFileBytes(scratch.path());
}

std::optional<std::string> FatVolumeFiles::readFile(const std::string& relative,
                                                    std::string& problem) const {
    problem.clear();
    if (std::optional<std::string> bytes = readFile(relative)) return bytes;
    // Missing, or a volume without a FAT file system: nothing there. A device or image this
    // user cannot open is a problem.
    int fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = "cannot read " + target_ + ": " + std::strerror(errno);
        return std::nullopt;
    }
    ::close(fd);
    return std::nullopt;
}

bool FatVolumeFiles::removeFile(const std::string& relative) const {
    return run("mdel", {volumePath(relative)}).succeeded();
}

}  // namespace dl
