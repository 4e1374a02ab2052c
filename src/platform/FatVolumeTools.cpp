/*
 * Runs fsck.fat and mtools as child processes on a device or image, for a read-only check, an
 * automatic repair, and listing or deleting entries in a volume's root.
 */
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
    // A repair counts only if the process started and ran to its end; exit 1 is accepted because
    // fsck.fat -a gives it after repairing something.
    return result.started && !result.cancelled && !result.timedOut &&
           (result.exitCode == 0 || result.exitCode == 1);
}

namespace {

ProcessResult runMtools(std::vector<std::string> arguments) {
    ProcessOptions options;
    options.timeoutMs = 60000;
    // Cards and images need not have a geometry mtools would accept as a floppy's.
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    return runProcess(arguments, options);
}

}  // namespace

std::vector<FatRootEntry> fatImageRootEntries(const std::string& image) {
    // "mdir -b" prints one entry a line; folders end in '/': "::/FOUND.000/".
    ProcessResult listing = runMtools({"mdir", "-b", "-i", image, "::/"});
    std::vector<FatRootEntry> entries;
    // A failed listing gives an empty list, the same as an empty root.
    if (listing.exitCode != 0) return entries;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        // Keeps only lines that start with "::/" and have a name after it: "::/FOUND.000/" gives
        // name FOUND.000 with folder true, and "::/README.TXT" gives a file.
        if (line.size() < 4 || line.compare(0, 3, "::/") != 0) continue;
        bool folder = line.back() == '/';
        entries.push_back({line.substr(3, line.size() - 3 - (folder ? 1 : 0)), folder});
    }
    return entries;
}

bool removeFatImageEntry(const std::string& image, const std::string& name, bool folder) {
    return runMtools({folder ? "mdeltree" : "mdel", "-i", image, "::/" + name}).exitCode == 0;
}

}  // namespace dl
