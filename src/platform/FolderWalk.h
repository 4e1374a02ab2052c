#pragma once
// Walking a folder tree without ever stopping at what cannot be read.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace dl {

// The regular files below a folder, from a walk that never throws and never stops at a
// folder it cannot read (a root-only lost+found, a damaged FAT folder): that folder is named
// in unreadable and the walk goes on. Paths are relative to the folder, with '/'; a folder
// that could not be read at all is ".". Symbolic links are not followed.
struct FolderTree {
    std::vector<std::string> files;
    std::vector<std::string> unreadable;
};
// enter(relative) decides whether a sub-folder is walked (all when unset); a cancel flag that
// becomes true ends the walk early.
FolderTree walkRegularFiles(const std::string& folder,
                            const std::function<bool(const std::string& relative)>& enter = {},
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace dl
