/*
 * Stages a pack so that nothing appears under the target's name until the pack is complete. The
 * calls run in order: open checks the target and creates a hidden folder ".NAME.partial-N" in the
 * target's parent; the caller writes into folder(); commit checks the target again, then renames
 * the folder onto it or zips it there. The destructor removes the building folder unless commit
 * succeeded.
 */
#include "evidence/PackStaging.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "evidence/ZipArchive.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"

namespace dl {

namespace {

namespace fs = std::filesystem;

// A number of 0..999999 as text. A clash with an existing folder makes create_directory fail at
// 630 rather than reuse it.
std::string randomSuffix() {
    std::random_device device;
    return std::to_string(device() % 1000000);
}

// "pack" of "/x/pack/" and of "/x/pack.zip" (zipped).
std::string packName(const std::string& target, bool zipped) {
    // For "/x/pack/" the filename is empty, so the parent path's filename "pack" is used. ".zip"
    // is stripped only when a name remains, and "evidence" stands in when nothing does, as for
    // "/".
    std::string name = fs::path(target).lexically_normal().filename().string();
    if (name.empty()) name = fs::path(target).lexically_normal().parent_path().filename().string();
    if (zipped && name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0)
        name.resize(name.size() - 4);
    return name.empty() ? std::string("evidence") : name;
}

// "pack" of "pack/" and "./pack/": the folder itself, not an empty name inside it.
std::string normalTarget(const std::string& target) {
    // "./pack/" normalises to "pack/" and loses its slash; a lone "/" is kept.
    std::string normal = fs::path(target).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

}  // namespace

PackStaging::PackStaging(std::string target, bool zipped)
    : target_(normalTarget(target)), zipped_(zipped) {}

PackStaging::~PackStaging() {
    if (folder_.empty() || committed_) return;
    std::error_code code;
    // Errors are ignored, since a destructor can only try.
    fs::remove_all(folder_, code);
}

FileError packTargetProblem(const std::string& target, bool zipped) {
    std::error_code code;
    const fs::path path(normalTarget(target));
    std::string parent = path.parent_path().string();
    // A bare name such as "pack" has an empty parent, which means the current folder.
    if (parent.empty()) parent = ".";
    if (!isFolder(parent)) return {parent, "the folder does not exist"};
    // symlink_status is used, so even a dangling link at the target counts as existing.
    const fs::file_status status = fs::symlink_status(path, code);
    if (!fs::exists(status)) return {};
    // An empty folder is accepted only for an unzipped pack, and commitFolder replaces it. If
    // emptiness cannot be read, the target counts as taken.
    if (!zipped && fs::is_directory(status) && fs::is_empty(path, code) && !code) return {};
    return {target, "already exists; a pack is never written over other files"};
}

bool PackStaging::targetFree() {
    error_ = packTargetProblem(target_, zipped_);
    return error_.empty();
}

bool PackStaging::open() {
    if (!targetFree()) return false;
    std::string parent = fs::path(target_).parent_path().string();
    if (parent.empty()) parent = ".";
    folder_ = joinPath(parent, "." + packName(target_, zipped_) + ".partial-" + randomSuffix());
    std::error_code code;
    if (!fs::create_directory(folder_, code)) {
        error_ = {folder_, code ? code.message() : "already exists"};
        folder_.clear();
        return false;
    }
    return true;
}

bool PackStaging::commit(const std::atomic<int>* cancel) {
    if (folder_.empty()) return false;
    // The target is checked again because it may have appeared while the pack was being written.
    if (!targetFree()) return false;
    committed_ = zipped_ ? commitZip(cancel) : commitFolder();
    if (committed_ && zipped_) {
        std::error_code code;
        // The building folder is removed only after a successful zip; after a failure the
        // destructor removes it.
        fs::remove_all(folder_, code);
    }
    return committed_;
}

bool PackStaging::commitFolder() {
    std::error_code code;
    if (fs::is_directory(target_, code)) fs::remove(target_, code);  // empty, see targetFree
    fs::rename(folder_, target_, code);
    if (code) error_ = {target_, code.message()};
    return !code;
}

bool PackStaging::commitZip(const std::atomic<int>* cancel) {
    // Files are sorted so the archive order does not depend on the walk. Each entry is placed
    // under "NAME/", so unpacking gives one folder.
    std::vector<std::string> files = walkRegularFiles(folder_).files;
    std::sort(files.begin(), files.end());
    return writeStoredZip(target_, folder_, files, packName(target_, true) + "/", error_, cancel) ==
           kExportDone;
}

}  // namespace dl
