#pragma once
// The manifest a backup keeps of what it copied: "SHA256SUMS" at the backup folder's root,
// one line per file with its SHA-256 and its path below the folder, in the text format
// `sha256sum -c` checks. Checking a folder against it lists the files that changed, that are
// missing and that were added.

#include <atomic>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "platform/Sha256.h"

namespace dl {

// The folder's manifest entries (none when it has no manifest).
std::vector<ManifestEntry> readBackupManifest(const std::string& folder);
// Writes the folder's manifest beside it and renames it into place, keeping the entries of
// files not named in entries; false (with the reason) when it cannot be written.
bool mergeBackupManifest(const std::string& folder, const std::vector<ManifestEntry>& entries,
                         std::string& reason);

struct ManifestCheck : DigestTally {
    bool found = false;                   // the folder has a manifest
    std::vector<std::string> extra;       // relative paths; every list sorted
    std::vector<std::string> unreadable;  // folders the walk could not read ("lost+found")

    bool intact() const { return found && changed.empty() && missing.empty(); }
};
// Reads every file the manifest names and compares; files below the folder it does not name
// are extra (the manifest itself is not); folders that cannot be read are named and the
// walk goes on. A set cancel flag ends the reading early (the result is then incomplete).
ManifestCheck checkBackupManifest(const std::string& folder,
                                  const std::atomic<bool>* cancel = nullptr);

// What opening a backup says of it: "Backup verified: 12 files", or what differs from its
// manifest ("Backup differs from its manifest: changed (1): ch1/event/…; missing (1): …"),
// with files added since the backup and folders that could not be read named too
// ("unreadable: lost+found").
std::string manifestCheckText(const ManifestCheck& check, const LanguageTable& texts);

// "unreadable: lost+found, ch2/bad": the folders a walk could not read.
std::string unreadableText(const LanguageTable& texts, const std::vector<std::string>& folders);

}  // namespace dl
