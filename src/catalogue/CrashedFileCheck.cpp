/*
 * Walks seven stages of card folders in a fixed order and probes each file until one cannot be
 * read. Each captioned stage updates the status text, and each folder resets the progress range.
 * Tiny recording files met on the way are passed to removeDamagedFile according to the
 * DamagedFiles mode. The result carries the stage, the crashed path and that report.
 */
#include "catalogue/CrashedFileCheck.h"

#include <array>

#include "catalogue/CardFolder.h"
#include "platform/FileProbe.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

namespace dl {
namespace {

struct CheckStage {
    const char* key;  // caption key in section "GUI"; null keeps the caption
    const char* defaultText;
    std::array<const char*, 2> folders;
};

// Event folders are walked before normal ones, and a null second folder marks a stage with a
// single folder. The config stage has no key, so the memo caption stays on screen while it runs.
const CheckStage kStages[] = {
    {"Audio", "Audio", {"audio/event", "audio/normal"}},
    {"FrontView", "Front", {"ch1/event", "ch1/normal"}},
    {"InteriorView", "Interior", {"ch2/event", "ch2/normal"}},
    {"RearView", "Rear", {"ch3/event", "ch3/normal"}},
    {"Log", "Log", {"log", nullptr}},
    {"Memo", "Memo", {"memo", nullptr}},
    {nullptr, nullptr, {"config", nullptr}},
};

// Tiny files of these kinds are what the recorder leaves when it loses power mid-write.
bool isRecordingPairFile(const std::string& path) {
    // The extension is searched for anywhere in the lower-cased name, not only at its end.
    std::string name = toLowerAscii(fileNameOf(path));
    for (const char* extension : {".vdd", ".vdx", ".add", ".adx"})
        if (name.find(extension) != std::string::npos) return true;
    return false;
}

}  // namespace

CrashCheckResult CrashedFileCheck::run(WorkerHost& host) {
    CrashCheckResult result;
    std::string title = texts_.text("GUI", "CheckFileValid", "Check file validation");
    for (const CheckStage& stage : kStages) {
        // The counter is raised before the stage's folders are walked, so a crash in ch1 leaves
        // stageReached at 2.
        ++result.stageReached;
        if (stage.key) {
            result.stageText = texts_.text("GUI", stage.key, stage.defaultText);
            host.setStatusText(title + " - " + result.stageText);
        }
        for (const char* folder : stage.folders) {
            if (folder && folderHasCrash(folder, host, result)) {
                result.crashFound = true;
                host.finished(kWorkerDone);
                return result;
            }
        }
    }
    // A cancel request is read only once, after all seven stages have been walked.
    result.cancelled = host.cancelRequested();
    host.finished(result.cancelled ? kWorkerCancelled : kWorkerDone);
    return result;
}

bool CrashedFileCheck::folderHasCrash(const std::string& relative, WorkerHost& host,
                                      CrashCheckResult& result) {
    auto folder = cardFolder(cardFolder_, relative);
    std::vector<std::string> files =
        folder ? FolderListing(*folder).nonFolderEntries() : std::vector<std::string>();
    host.setProgressRange(0, int(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        host.setProgressPos(int(i + 1));
        if (fileIsCrashed(files[i], result)) {
            DL_TRACE("Crash File : %s", toLowerAscii(files[i]).c_str());
            result.crashedFile = files[i];
            return true;
        }
    }
    return false;
}

bool CrashedFileCheck::fileIsCrashed(const std::string& path, CrashCheckResult& result) {
    FileProbe probe = probeFile(path, true);
    // A file that cannot be opened is crashed; a file of 10 bytes or more is crashed when no byte
    // could be read. A smaller file is never crashed: a 4-byte ".vdd" goes to removeDamagedFile,
    // while a 4-byte memo is left alone.
    if (!probe.opened) return true;
    if (probe.sizeBytes >= kMinCheckedFileBytes) return !probe.byteRead;
    if (isRecordingPairFile(path)) removeDamagedFile(path, damaged_, result.damaged);
    return false;
}

}  // namespace dl
