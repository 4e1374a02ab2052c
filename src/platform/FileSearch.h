#pragma once
// Case-insensitive folder and file look-ups. A card may sit on FAT (case-insensitive) or
// be a backup copy on a case-sensitive disk, so every look-up ignores case and every
// result is the entry's real path.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dl {

enum class EntryKind { Any, File, Folder };

// A regular file's size and time of change (nanoseconds since 1970).
struct RegularFileStatus {
    long long sizeBytes = 0;
    long long modifiedNs = 0;
};

// Entries of folder whose names match the wildcard pattern ('*' and '?', case ignored),
// as real paths "folder/name", in the order the directory returns them; "." and ".." are
// never listed.
std::vector<std::string> findEntries(const std::string& folder, const std::string& pattern,
                                     EntryKind kind = EntryKind::Any);

// The regular files of a folder in directory order, from one pass over it. Files for which
// wantStatus(name) holds come with their status, looked up relative to the open folder (no
// walk of the whole path per file).
struct FolderFile {
    std::string name;
    std::optional<RegularFileStatus> status;
};
std::vector<FolderFile> regularFilesOf(const std::string& folder,
                                       const std::function<bool(const std::string&)>& wantStatus);

// The real path of the entry named name (case ignored) inside folder.
std::optional<std::string> findEntry(const std::string& folder, const std::string& name,
                                     EntryKind kind = EntryKind::Any);

// Resolves every component of relative below base ignoring case ("CH1/foo.VDD").
std::optional<std::string> resolvePath(const std::string& base, const std::string& relative,
                                       EntryKind kind = EntryKind::Any);

bool wildcardMatch(const std::string& pattern, const std::string& name);

bool isFolder(const std::string& path);
bool isRegularFile(const std::string& path);
// A folder exists when a search for it finds something.
bool folderExists(const std::string& path);
// A folder is writable when a probe file can be created in it, closed and deleted.
bool folderWritable(const std::string& path, const std::string& probeName = "test.dat");
// Size of a file in bytes, or -1.
long long fileSize(const std::string& path);

// The status of a regular file, read in one call; nullopt when path is missing or not a
// regular file.
std::optional<RegularFileStatus> regularFileStatus(const std::string& path);

// Reads a whole regular file; nullopt when it is missing, not a regular file or unreadable.
std::optional<std::string> readFileBytes(const std::string& path);
// The same, telling why a file that exists could not be read ("Permission denied", "not a
// regular file"); problem stays empty for a missing file.
std::optional<std::string> readFileBytes(const std::string& path, std::string& problem);

std::string joinPath(const std::string& folder, const std::string& name);
std::string fileNameOf(const std::string& path);
std::string parentFolderOf(const std::string& path);

}  // namespace dl
