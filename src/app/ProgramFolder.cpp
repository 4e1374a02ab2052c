/*
 * Picks the folder holding the program's own data by looking for the check file first in the
 * executable's folder, then at a path relative to it.
 */
#include "app/ProgramFolder.h"

#include <filesystem>

#include "app/StartupChecks.h"
#include "platform/FileSearch.h"
#include "platform/UserFolders.h"

#ifndef DRIVLOOK_DATA_FROM_BIN
#define DRIVLOOK_DATA_FROM_BIN "../share/drivlook"
#endif

namespace dl {

namespace {

bool holdsCheckFile(const std::string& folder) {
    return isRegularFile(joinPath(folder, kCheckFileName));
}

}  // namespace

std::string programFolderFor(const std::string& executableFolder) {
    if (executableFolder.empty() || holdsCheckFile(executableFolder)) return executableFolder;
    std::filesystem::path installed =
        std::filesystem::path(executableFolder) / DRIVLOOK_DATA_FROM_BIN;
    std::string data = installed.lexically_normal().string();
    // lexically_normal keeps a trailing separator when the relative path ends in one; the size
    // test leaves a bare root "/" whole.
    if (data.size() > 1 && data.back() == '/') data.pop_back();
    return holdsCheckFile(data) ? data : executableFolder;
}

std::string programFolder() {
    return programFolderFor(executableFolder());
}

}  // namespace dl
