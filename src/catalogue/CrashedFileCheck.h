#pragma once
// The crashed-file check run when a card on a removable drive is opened: walks the card's
// folders and tries to read every file; the first unreadable file ends the walk. Files too
// short to hold a record (video and audio pairs only) are deleted on the way, or left and
// named when damaged files are kept.

#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "catalogue/CatalogueFileChecks.h"
#include "platform/WorkerHost.h"

namespace dl {

// finished() codes of the check and deletion workers.
inline constexpr int kWorkerDone = 1;       // the dialog ends as with OK
inline constexpr int kWorkerCancelled = 2;  // the dialog ends as with Cancel

struct CrashCheckResult {
    bool crashFound = false;  // an unreadable file was found and the check not cancelled
    bool cancelled = false;
    int stageReached = 0;       // 1..7: audio, front, interior, rear, log, memo, config
    std::string stageText;      // caption text of the last captioned stage ("Audio", ...)
    std::string crashedFile;    // real path of the unreadable file
    DamagedFileReport damaged;  // tiny recording files deleted or left
};

inline constexpr long long kMinCheckedFileBytes = 10;

class CrashedFileCheck {
  public:
    CrashedFileCheck(const LanguageTable& texts, std::string cardFolder,
                     DamagedFiles damaged = DamagedFiles::Delete)
        : texts_(texts), cardFolder_(std::move(cardFolder)), damaged_(damaged) {}

    // Runs the walk on the calling (worker) thread and reports to host; host.finished() is
    // called last with kWorkerDone or kWorkerCancelled.
    CrashCheckResult run(WorkerHost& host);

  private:
    bool folderHasCrash(const std::string& relative, WorkerHost& host, CrashCheckResult& result);
    bool fileIsCrashed(const std::string& path, CrashCheckResult& result);

    const LanguageTable& texts_;
    std::string cardFolder_;
    DamagedFiles damaged_;
};

}  // namespace dl
