/*
 * First lists every file of the ten recording folders of the card, so the progress range is known
 * before anything is deleted. Then it deletes them one by one, sorting each path into deleted or
 * failed. A missing folder is skipped, and config is never listed.
 */
#include "catalogue/RecordedDataDeletion.h"

#include "catalogue/CardFolder.h"
#include "catalogue/CrashedFileCheck.h"
#include "platform/FileProbe.h"

namespace dl {
namespace {

const char* const kRecordedFolders[] = {"audio/event", "audio/normal", "ch1/event", "ch1/normal",
                                        "ch2/event",   "ch2/normal",   "ch3/event", "ch3/normal",
                                        "memo",        "log"};

}  // namespace

std::string RecordedDataDeletion::caption(const LanguageTable& texts) {
    return texts.text("GUI", "DelFiles", "Delete Files ...");
}

DeletionResult RecordedDataDeletion::run(WorkerHost& host) {
    std::vector<std::string> files;
    for (const char* relative : kRecordedFolders) {
        auto folder = cardFolder(cardFolder_, relative);
        if (!folder) continue;
        for (std::string& file : FolderListing(*folder).nonFolderEntries())
            files.push_back(std::move(file));
    }
    host.setProgressRange(0, int(files.size()));
    host.setProgressPos(0);
    DeletionResult result;
    for (size_t i = 0; i < files.size(); ++i) {
        // A cancel is checked before each file: files already deleted stay deleted, and the rest
        // are left in place.
        if (host.cancelRequested()) {
            result.cancelled = true;
            break;
        }
        (deleteFile(files[i]) ? result.deleted : result.failed).push_back(files[i]);
        host.setProgressPos(int(i + 1));
    }
    host.finished(result.cancelled ? kWorkerCancelled : kWorkerDone);
    return result;
}

}  // namespace dl
