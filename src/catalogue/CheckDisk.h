#pragma once
// Check disk: repairs the FAT file system of the card's removable drive and then removes
// the folders of file fragments (FOUND.*) in its root. Anything that is not a removable
// FAT volume is refused before anything runs.

#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "platform/BlockDevices.h"
#include "platform/WorkerHost.h"

namespace dl {

enum class CheckDiskStatus { Success = 0, Failure = 1, Cancelled = 2 };

struct CheckDiskResult {
    CheckDiskStatus status = CheckDiskStatus::Failure;
    std::string message;  // "CheckDisk OK" / "CheckDisk Fail" / "CheckDisk Cancel"
    std::string refusal;  // why the card was refused before the check (empty when it ran)
    std::string target;   // the device or image checked
    std::vector<std::string> removedFolders;
    std::string toolOutput;
};

class CheckDisk {
  public:
    CheckDisk(const LanguageTable& texts, const BlockDevices& devices)
        : texts_(texts), devices_(devices) {}

    // The dialog's title ("Check Disk").
    static std::string title(const LanguageTable& texts);

    // Runs on the calling (worker) thread: progress 0..100, the cancel flag stops the
    // repair; host.finished() is called last with the status as code.
    CheckDiskResult run(const std::string& cardFolder, WorkerHost& host);

  private:
    CheckDiskResult finish(CheckDiskResult result, CheckDiskStatus status, WorkerHost& host) const;
    std::vector<std::string> removeFoundFolders(const MountedVolume& volume) const;

    const LanguageTable& texts_;
    const BlockDevices& devices_;
};

}  // namespace dl
