#include "platform/FatVolumeTools.h"

#include <sstream>

namespace dl {

ProcessResult checkFatFileSystem(const std::string& target, const std::atomic<int>* cancel) {
    return runProcess({"fsck.fat", "-n", target}, cancel);
}

ProcessResult repairFatFileSystem(const std::string& target, const std::atomic<int>* cancel) {
    return runProcess({"fsck.fat", "-a", target}, cancel);
}

bool fatRepairSucceeded(const ProcessResult& result) {
    return result.started && !result.cancelled && !result.timedOut &&
           (result.exitCode == 0 || result.exitCode == 1);
}

std::vector<std::string> fatImageRootFolders(const std::string& image) {
    // "mdir -b" prints one entry a line; folders end in '/': "::/FOUND.000/".
    ProcessResult listing = runProcess({"mdir", "-b", "-i", image, "::/"});
    std::vector<std::string> folders;
    if (listing.exitCode != 0) return folders;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 5 || line.compare(0, 3, "::/") != 0 || line.back() != '/') continue;
        folders.push_back(line.substr(3, line.size() - 4));
    }
    return folders;
}

bool removeFatImageFolder(const std::string& image, const std::string& name) {
    return runProcess({"mdeltree", "-i", image, "::/" + name}).exitCode == 0;
}

}  // namespace dl
