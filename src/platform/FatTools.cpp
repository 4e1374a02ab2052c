#include "platform/FatTools.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl {
namespace {

constexpr int kToolTimeoutMs = 60000;

std::string volumePath(const std::string& relative) {
    return relative.empty() || relative[0] != '/' ? "::/" + relative : "::" + relative;
}

// A host file that is removed when the object goes.
class ScratchFile {
  public:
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
    int sectors = request.sectorBytes > 0 ? request.clusterBytes / request.sectorBytes : 0;
    if (sectors < 1) sectors = 1;
    std::vector<std::string> arguments = {"mkfs.fat", "-F",
                                          request.type == FatType::Fat32 ? "32" : "16", "-s",
                                          std::to_string(sectors)};
    if (request.sectorBytes != 512) {
        arguments.push_back("-S");
        arguments.push_back(std::to_string(request.sectorBytes));
    }
    arguments.insert(arguments.end(), {"-n", request.label, request.target});
    ProcessOptions options;
    options.timeoutMs = request.timeoutMs;
    options.cancel = request.cancelFlag;
    return runProcess(arguments, options);
}

ProcessResult FatVolumeFiles::run(const std::string& tool,
                                  std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {tool, "-i", target_});
    ProcessOptions options;
    options.timeoutMs = kToolTimeoutMs;
    // Cards and images need not have a geometry mtools would accept as a floppy's.
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    return runProcess(arguments, options);
}

bool FatVolumeFiles::makeFolder(const std::string& relative) const {
    if (run("mdir", {"-b", volumePath(relative)}).succeeded()) return true;
    return run("mmd", {volumePath(relative)}).succeeded();
}

bool FatVolumeFiles::copyFileIn(const std::string& hostPath, const std::string& relative) const {
    if (!isRegularFile(hostPath)) return false;
    return run("mcopy", {"-o", "-n", hostPath, volumePath(relative)}).succeeded();
}

bool FatVolumeFiles::writeFile(const std::string& relative, const std::string& bytes) const {
    ScratchFile scratch;
    if (scratch.path().empty() || !writeFileAtomically(scratch.path(), bytes)) return false;
    return copyFileIn(scratch.path(), relative);
}

std::optional<std::string> FatVolumeFiles::readFile(const std::string& relative) const {
    ScratchFile scratch;
    if (scratch.path().empty()) return std::nullopt;
    if (!run("mcopy", {"-o", "-n", volumePath(relative), scratch.path()}).succeeded())
        return std::nullopt;
    return readFileBytes(scratch.path());
}

bool FatVolumeFiles::removeFile(const std::string& relative) const {
    return run("mdel", {volumePath(relative)}).succeeded();
}

}  // namespace dl
