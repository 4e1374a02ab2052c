/*
 * Finds and describes entries of host folders with plain POSIX calls. Names are matched without
 * regard to ASCII case, through wildcardMatch for patterns and equalsIgnoreCase for single names,
 * so resolvePath can follow a path whose parts differ in case from those on disk, with one
 * findEntry per part. regularFilesOf reads a folder once and stats only the entries whose type is
 * unknown or whose status is asked for. The path helpers split and join on '/' alone.
 */
#include "platform/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/TextCodec.h"

namespace dl {
namespace {

// stat follows symlinks, so a link to a folder counts as a folder.
bool matchesKind(const std::string& path, EntryKind kind) {
    switch (kind) {
        case EntryKind::Any:
            return true;
        case EntryKind::File:
            return isRegularFile(path);
        case EntryKind::Folder:
            return isFolder(path);
    }
    return false;
}

// '?' matches any one character and '*' any run of characters. On a mismatch, the latest '*'
// swallows one more character and matching restarts after it. For example, "a*c" against "abc"
// records the star at b, fails c against b, retries with the star taking b, and then matches c.
bool matchFrom(const std::string& pattern, size_t p, const std::string& name, size_t n) {
    // Iterative glob with single back-tracking point for '*'.
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest, so "set*" matches "set".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

RegularFileStatus statusOf(const struct stat& info) {
    // The modification time is given in nanoseconds: 1 second and 5 nanoseconds give 1000000005.
    return {(long long)info.st_size,
            (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

}  // namespace

bool wildcardMatch(const std::string& pattern, const std::string& name) {
    return matchFrom(toLowerAscii(pattern), 0, toLowerAscii(name), 0);
}

std::vector<std::string> findEntries(const std::string& folder, const std::string& pattern,
                                     EntryKind kind) {
    std::vector<std::string> found;
    // An empty folder means the current one, and joinPath then leaves the found paths relative.
    // Entries come in readdir's order, unsorted.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir) return found;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!wildcardMatch(pattern, name)) continue;
        std::string path = joinPath(folder, name);
        if (matchesKind(path, kind)) found.push_back(path);
    }
    return found;
}

std::vector<FolderFile> regularFilesOf(const std::string& folder,
                                       const std::function<bool(const std::string&)>& wantStatus) {
    std::vector<FolderFile> files;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir) return files;
    int folderFd = ::dirfd(dir.get());
    while (dirent* entry = ::readdir(dir.get())) {
        // Entries typed as links or anything else are skipped. DT_UNKNOWN comes from file systems
        // that do not fill d_type, and those entries are stat'ed to learn their type.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        FolderFile file{entry->d_name, std::nullopt};
        // wantStatus is asked only about entries already known to be regular; unknown ones get a
        // status anyway, since the stat was needed.
        if (entry->d_type == DT_UNKNOWN || wantStatus(file.name)) {
            struct stat info {};
            if (::fstatat(folderFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
                continue;
            file.status = statusOf(info);
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::optional<std::string> findEntry(const std::string& folder, const std::string& name,
                                     EntryKind kind) {
    std::string exact = joinPath(folder, name);
    // The exact name is tried first. The case-insensitive scan then returns the first match in
    // readdir order, which decides between names that differ only in case.
    if (::access(exact.c_str(), F_OK) == 0 && matchesKind(exact, kind)) return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (!dir) return std::nullopt;
    while (dirent* entry = ::readdir(dir.get())) {
        if (!equalsIgnoreCase(entry->d_name, name)) continue;
        std::string path = joinPath(folder, entry->d_name);
        if (matchesKind(path, kind)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> resolvePath(const std::string& base, const std::string& relative,
                                       EntryKind kind) {
    std::string current = base;
    size_t start = 0;
    // Empty parts are skipped, so leading and doubled slashes change nothing, and an empty
    // relative returns base. Parts before the last must be folders, and only the last uses kind.
    // For example, base "/mnt" with "config/set.ini" finds a folder such as "/mnt/CONFIG" and then
    // set.ini of the given kind inside it.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string part =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (!part.empty()) {
            auto next = findEntry(current, part, last ? kind : EntryKind::Folder);
            if (!next) return std::nullopt;
            current = *next;
        }
        if (last) break;
        start = slash + 1;
    }
    return current;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
    return !path.empty() && isFolder(path);
}

bool folderWritable(const std::string& path, const std::string& probeName) {
    std::string probe = joinPath(path, probeName);
    // O_EXCL creates the probe only when no entry has its name; an existing one is left alone, and
    // the folder's write permission is checked instead.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Never delete a file of the user's that happens to carry the probe's name.
    if (fd < 0) return errno == EEXIST && ::access(path.c_str(), W_OK) == 0;
    ::close(fd);
    return ::unlink(probe.c_str()) == 0;
}

long long fileSize(const std::string& path) {
    struct stat info {};
    // Gives -1 when stat fails; the size of any type of entry is returned, not only of files.
    if (::stat(path.c_str(), &info) != 0) return -1;
    return (long long)info.st_size;
}

std::optional<RegularFileStatus> regularFileStatus(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return statusOf(info);
}

std::optional<std::string> readFileBytes(const std::string& path) {
    std::string problem;
    return readFileBytes(path, problem);
}

std::optional<std::string> readFileBytes(const std::string& path, std::string& problem) {
    problem.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A missing file leaves problem empty, so callers can tell absence from a failure to read.
        if (errno != ENOENT) problem = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return bytes;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // ("", "a") gives "a", ("/", "a") gives "/a", and ("x", "a") gives "x/a".
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // "/a" gives "/", "a/b" gives "a", and a name without a slash gives "".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace dl
