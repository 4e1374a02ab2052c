#include "device/BackupManifest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/Sha256.h"

namespace dl {

namespace {

std::string manifestPath(const std::string& folder) {
    return joinPath(folder, kBackupManifestName);
}

}  // namespace

bool hasBackupManifest(const std::string& folder) {
    return isRegularFile(manifestPath(folder));
}

std::vector<ManifestEntry> readBackupManifest(const std::string& folder) {
    std::optional<std::string> text = readFileBytes(manifestPath(folder));
    return text ? parseManifest(*text) : std::vector<ManifestEntry>{};
}

bool mergeBackupManifest(const std::string& folder, const std::vector<ManifestEntry>& entries,
                         std::string& reason) {
    std::map<std::string, std::string> merged;
    for (const ManifestEntry& entry : readBackupManifest(folder))
        merged[entry.relative] = entry.sha256;
    for (const ManifestEntry& entry : entries)
        merged[entry.relative] = entry.sha256;
    std::vector<ManifestEntry> all;
    for (const auto& [relative, sha256] : merged)
        all.push_back({sha256, relative});
    if (writeFileAtomically(manifestPath(folder), manifestText(all))) return true;
    reason = manifestPath(folder) + ": " + std::strerror(errno);
    return false;
}

ManifestCheck checkBackupManifest(const std::string& folder) {
    namespace fs = std::filesystem;
    ManifestCheck check;
    check.found = hasBackupManifest(folder);
    if (!check.found) return check;
    std::set<std::string> named;
    for (const ManifestEntry& entry : readBackupManifest(folder)) {
        named.insert(entry.relative);
        std::optional<std::string> actual = sha256OfFile(joinPath(folder, entry.relative));
        if (!actual)
            check.missing.push_back(entry.relative);
        else if (*actual != entry.sha256)
            check.changed.push_back(entry.relative);
        else
            ++check.verified;
    }
    std::error_code error;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder, error)) {
        if (!file.is_regular_file(error)) continue;
        std::string relative = fs::relative(file.path(), folder, error).generic_string();
        if (relative != kBackupManifestName && !named.count(relative))
            check.extra.push_back(relative);
    }
    for (auto* list : {&check.changed, &check.missing, &check.extra})
        std::sort(list->begin(), list->end());
    return check;
}

}  // namespace dl
