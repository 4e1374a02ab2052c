#pragma once
// Backup of recordings from a card to a folder that keeps the card's tree, so the copy
// can be opened like a card: the plan of copies (selected recordings with their other
// channels and audio, memos with their sound, logs; or everything but config, pcsw and
// program), the size line, and the copy worker.

#include <cstdint>
#include <string>
#include <vector>

#include "device/DeviceTexts.h"
#include "platform/WorkerHost.h"

namespace dl {

struct BackupSelection {
    bool all = false;                  // "Backup All"
    std::vector<std::string> events;   // video data files of the selected event entries
    std::vector<std::string> normals;  // video data files of the selected normal recordings
    std::vector<std::string> memos;    // memo stills (.jpg)
    std::vector<std::string> logs;     // logs (.log)

    bool empty() const;
};

struct BackupItem {
    std::string source;    // a path on the card
    std::string relative;  // where it goes below the backup folder ("ch1/event/...")
    // Set for a folder of the card that could not be read while planning ("Backup All"):
    // nothing is copied for it and it is reported as a failure with this reason.
    std::string unreadable;
};

// A file the backup could not copy: the file that failed (on the card or in the backup)
// and the system's reason.
struct BackupFailure {
    std::string source;
    std::string path;
    std::string reason;
};

struct BackupReport {
    int copied = 0;
    std::vector<BackupFailure> failures;
    bool cancelled = false;
    std::string manifestError;  // the manifest could not be written: file and reason
};

// The copies a backup makes, the card's settings files first.
std::vector<BackupItem> planBackup(const std::string& cardFolder, const BackupSelection& selection);

// Sum of the sizes of the planned sources.
uint64_t backupSizeBytes(const std::vector<BackupItem>& plan);

// "Backup Data Size : 12.3 MB", or "... : 0 MB" when nothing is selected.
std::string backupSizeLine(const DeviceTexts& texts, uint64_t bytes);

// Creates the card tree in backupFolder and copies the plan. Each copy is hashed while it
// is read from the card and read back from the medium to check it, under a temporary name
// until then; an index file and its data file are put in place together or not at all.
// Once all are written, every copy is read back from the medium again (a fake-capacity
// stick loses earlier copies to later ones). A failed copy is reported and skipped; a
// cancel request stops before the next file. The copied files and
// their SHA-256 go into the folder's manifest (BackupManifest.h). Reports progress 0..plan
// size and ends with host.finished() (0 done, 2 cancelled).
BackupReport runBackup(const std::string& backupFolder, const std::vector<BackupItem>& plan,
                       WorkerHost& host);

enum class BackupOutcome {
    Done,
    NothingSelected,
    FolderMissing,
    Cancelled,
    SomeFailed,
    FolderNotWritable
};

// The backup dialog's Start: the checks, the copy, and the result message (caption
// "Backup"). Copies that failed are counted in their own message instead of "Backup OK",
// with the first failed file and the reason.
BackupOutcome runBackupFlow(const std::string& cardFolder, const std::string& backupFolder,
                            const BackupSelection& selection, Prompts& prompts,
                            const DeviceTexts& texts, WorkerHost& host);

}  // namespace dl
