#pragma once
// Deletes every recorded file of a card (video, audio, memos, logs) with progress; the
// settings in config and the folders themselves stay.

#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "platform/WorkerHost.h"

namespace dl {

struct DeletionResult {
    std::vector<std::string> deleted;
    std::vector<std::string> failed;  // could not be deleted; skipped
    bool cancelled = false;
};

class RecordedDataDeletion {
  public:
    explicit RecordedDataDeletion(std::string cardFolder) : cardFolder_(std::move(cardFolder)) {}

    // The dialog's caption ("Delete Files ...").
    static std::string caption(const LanguageTable& texts);

    // Runs on the calling (worker) thread; a cancel request stops before the next file.
    // host.finished() is called last with kWorkerDone or kWorkerCancelled.
    DeletionResult run(WorkerHost& host);

  private:
    std::string cardFolder_;
};

}  // namespace dl
