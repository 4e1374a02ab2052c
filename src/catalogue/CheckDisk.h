#pragma once
// Check disk: repairs the FAT file system of a removable card and then removes what the
// repair leaves in its root (the recovered chains FSCKnnnn.REC, and FOUND.* folders). The
// card is taken off (unmounted), checked, repaired only when the check found errors, and
// put back; each phase is reported as progress.

#include <atomic>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "platform/RemovableCards.h"
#include "platform/WorkerHost.h"

namespace dl {

enum class CheckDiskStatus { Success = 0, Failure = 1, Cancelled = 2 };
enum class CheckDiskPhase { Idle, Unmount, Check, Repair, Mount, CleanUp };

struct CheckDiskResult {
    CheckDiskStatus status = CheckDiskStatus::Failure;
    std::string messageKey;  // "CheckDiskOK" / "CheckDiskFail" / "CheckDiskCancel"
    std::string message;     // "CheckDisk OK" / "CheckDisk Fail" / "CheckDisk Cancel"
    std::string detail;      // why it failed, in words the user can act on
    std::string target;      // the device or image checked
    bool errorsFound = false;
    std::vector<std::string> removed;  // names removed from the card's root
};

class CheckDisk {
  public:
    CheckDisk(const LanguageTable& texts, RemovableCards& cards) : texts_(texts), cards_(cards) {}

    // The dialog's title ("Check Disk").
    static std::string title(const LanguageTable& texts);
    static std::string phaseText(const LanguageTable& texts, CheckDiskPhase phase);

    // Runs on the calling (worker) thread: progress 0..100 with the phase as status text;
    // the cancel flag stops the run before the repair; host.finished() is called last with
    // the status as code.
    CheckDiskResult run(const RemovableCard& card, WorkerHost& host);

    // The phase running now; read from any thread.
    CheckDiskPhase phase() const { return phase_.load(); }

  private:
    void enter(CheckDiskPhase phase, int percent, WorkerHost& host);
    CheckDiskResult finish(CheckDiskResult result, CheckDiskStatus status, WorkerHost& host);

    const LanguageTable& texts_;
    RemovableCards& cards_;
    std::atomic<CheckDiskPhase> phase_{CheckDiskPhase::Idle};
};

// Removes FSCK*.REC files and FOUND.* folders from the root of a card: the mounted folder
// when there is one, else the FAT volume on the device or image itself. The names removed.
std::vector<std::string> removeRecoveredFragments(const std::string& mountPoint,
                                                  const std::string& device);

}  // namespace dl
