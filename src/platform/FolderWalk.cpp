/*
 * Lists the regular files below a folder depth-first: walkFolder records one folder's files,
 * gathers its sub-folders, closes the folder, then recurses into each sub-folder that enter
 * accepts. Every level writes into the one FolderTree, so a folder's files come before those of
 * its sub-folders.
 */
#include "platform/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/FileSearch.h"

namespace dl {

namespace {

// One folder of the walk: its entries, files recorded, sub-folders walked in turn. Only
// POSIX calls, so nothing here can throw.
void walkFolder(const std::string& root, const std::string& relative, int depth,
                const std::function<bool(const std::string&)>& enter,
                const std::atomic<bool>* cancel, FolderTree& tree) {
    // The root is depth 0, so folders down to depth 64 are read; a sub-folder one level deeper is
    // named in unreadable instead.
    constexpr int kDeepest = 64;  // a loop of bind mounts ends here
    std::string folder = relative.empty() ? root : joinPath(root, relative);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        tree.unreadable.push_back(relative.empty() ? "." : relative);
        return;
    }
    std::vector<std::string> folders;
    for (;;) {
        // readdir returns null both at the end and on an error; only a cleared errno tells the two
        // apart.
        errno = 0;
        dirent* entry = ::readdir(dir.get());
        if (!entry) {
            // A read error part-way (a damaged FAT folder): keep what was listed.
            if (errno != 0) tree.unreadable.push_back(relative.empty() ? "." : relative);
            break;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        // Some file systems report no type. fstatat without following links then decides, so a
        // link counts as neither file nor folder, and an entry that cannot be stat'ed is skipped.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        std::string path = relative.empty() ? name : relative + "/" + name;
        if (type == DT_REG) tree.files.push_back(path);
        if (type == DT_DIR) folders.push_back(path);
    }
    // Closing before recursing keeps one directory descriptor open, however deep the walk goes.
    dir.reset();
    for (const std::string& sub : folders) {
        if (cancel && cancel->load()) return;
        if (enter && !enter(sub)) continue;
        if (depth >= kDeepest) {
            tree.unreadable.push_back(sub);
            continue;
        }
        walkFolder(root, sub, depth + 1, enter, cancel, tree);
    }
}

}  // namespace

FolderTree walkRegularFiles(const std::string& folder,
                            const std::function<bool(const std::string& relative)>& enter,
                            const std::atomic<bool>* cancel) {
    FolderTree tree;
    walkFolder(folder, "", 0, enter, cancel, tree);
    return tree;
}

}  // namespace dl
