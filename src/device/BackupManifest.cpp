/*
 * Reads, merges and checks the SHA-256 manifest at a backup folder's root, and words the outcome
 * of a check. mergeBackupManifest rereads the current manifest and overlays the new entries by
 * relative path, so backups made into one folder accumulate. checkBackupManifest hashes each named
 * file through DigestTally::count, then walks the folder for files the manifest does not name.
 * manifestCheckText and unreadableText turn the result into a message with labels from the
 * LanguageTable.
 */
#include "device/BackupManifest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/ProfileFile.h"
#include "platform/Sha256.h"

namespace dl {

namespace {

std::string manifestPath(const std::string& folder) {
    return joinPath(folder, kBackupManifestName);
}

}  // namespace

std::vector<ManifestEntry> readBackupManifest(const std::string& folder) {
    std::optional<std::string> text = readFileBytes(manifestPath(folder));
    // A manifest that cannot be read yields no entries, the same as an empty one.
    return text ? parseManifest(*text) : std::vector<ManifestEntry>{};
}

bool mergeBackupManifest(const std::string& folder, const std::vector<ManifestEntry>& entries,
                         std::string& reason) {
    // Keyed by relative path: a new entry replaces an old one with the same path, and the map also
    // sorts the result by path. Example: old {a: X, b: Y} and new {b: Z} give a: X, b: Z.
    std::map<std::string, std::string> merged;
    for (const ManifestEntry& entry : readBackupManifest(folder))
        merged[entry.relative] = entry.sha256;
    for (const ManifestEntry& entry : entries)
        merged[entry.relative] = entry.sha256;
    std::vector<ManifestEntry> all;
    for (const auto& [relative, sha256] : merged)
        all.push_back({sha256, relative});
    if (writeFileAtomically(manifestPath(folder), manifestText(all))) return true;
    // errno is read right after the failed write, so the reason names the system's error for the
    // manifest file.
    reason = manifestPath(folder) + ": " + std::strerror(errno);
    return false;
}

ManifestCheck checkBackupManifest(const std::string& folder, const std::atomic<bool>* cancel) {
    ManifestCheck check;
    // Without a manifest found stays false and every list empty, so intact() is false.
    check.found = hasBackupManifest(folder);
    if (!check.found) return check;
    std::set<std::string> named;
    for (const ManifestEntry& entry : readBackupManifest(folder)) {
        // Cancelling returns the lists as far as they got; extra and unreadable are then not
        // collected.
        if (cancel && cancel->load()) return check;
        named.insert(entry.relative);
        // count gets the entry and the digest of the file now on disk.
        check.count(entry, sha256OfFile(joinPath(folder, entry.relative)));
    }
    FolderTree tree = walkRegularFiles(folder, {}, cancel);
    // Paths are compared as exact strings, so a file named with different case counts as extra.
    for (const std::string& relative : tree.files)
        if (relative != kBackupManifestName && !named.count(relative))
            check.extra.push_back(relative);
    check.unreadable = std::move(tree.unreadable);
    // Sorting gives the message a stable order of names.
    for (auto* list : {&check.changed, &check.missing, &check.extra, &check.unreadable})
        std::sort(list->begin(), list->end());
    return check;
}

namespace {

// "changed (2): a, b, c, ..." with at most three names.
std::string namedList(const std::string& label, const std::vector<std::string>& files) {
    constexpr size_t kShown = 3;
    std::string text = label + " (" + std::to_string(files.size()) + "): ";
    for (size_t i = 0; i < files.size() && i < kShown; ++i)
        text += (i ? ", " : "") + files[i];
    // ", ..." appears only when more than three names were left out of the text.
    return files.size() > kShown ? text + ", ..." : text;
}

}  // namespace

std::string unreadableText(const LanguageTable& texts, const std::vector<std::string>& folders) {
    // Unlike namedList, every folder is named.
    std::string text = texts.text("Message", "FolderUnreadable", "unreadable") + ": ";
    for (size_t i = 0; i < folders.size(); ++i)
        text += (i ? ", " : "") + folders[i];
    return text;
}

std::string manifestCheckText(const ManifestCheck& check, const LanguageTable& texts) {
    std::string text;
    if (check.intact()) {
        text = texts.text("Message", "BackupVerified", "Backup verified: $$$ files");
        // Only the first $$$ is replaced; a translation without it is shown as it stands.
        if (size_t mark = text.find("$$$"); mark != std::string::npos)
            text.replace(mark, 3, std::to_string(check.verified));
    } else {
        text = texts.text("Message", "BackupDiffers", "Backup differs from its manifest");
        // The first list follows the heading after ": " and each later one after "; ", as in "...:
        // changed (1): a; missing (2): b, c".
        const char* separator = ": ";
        for (auto [key, fallback, files] :
             {std::tuple{"BackupChanged", "changed", &check.changed},
              std::tuple{"BackupMissing", "missing", &check.missing}}) {
            if (files->empty()) continue;
            text += separator + namedList(texts.text("Message", key, fallback), *files);
            separator = "; ";
        }
    }
    // Added files and unreadable folders are named in both cases, so a verified backup can read
    // "Backup verified: 12 files; added since (1): x".
    if (!check.extra.empty())
        text += "; " + namedList(texts.text("Message", "BackupAdded", "added since"), check.extra);
    if (!check.unreadable.empty()) text += "; " + unreadableText(texts, check.unreadable);
    return text;
}

}  // namespace dl
