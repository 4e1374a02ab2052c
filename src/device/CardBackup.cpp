#include "device/CardBackup.h"

#include <cstdio>
#include <filesystem>

#include "device/RecorderSettings.h"
#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

constexpr const char* kBackupFolders[] = {"ch1/event", "ch1/normal", "ch2/event",   "ch2/normal",
                                          "ch3/event", "ch3/normal", "audio/event", "audio/normal",
                                          "memo",      "log",        "config"};
constexpr const char* kSkippedByBackupAll[] = {"config", "pcsw", "program"};
constexpr const char* kConfigFiles[] = {"set.ini", "system.ini", "version.ini"};

std::string titleOf(const std::string& path) {
    std::string name = fileNameOf(path);
    return name.substr(0, name.rfind('.'));
}

// "event" or "normal" from the folder a listed file lies in.
std::string kindFolderOf(const std::string& path) {
    return fileNameOf(parentFolderOf(path));
}

// Plans relative (found ignoring case) when it exists on the card.
void planIfPresent(const std::string& card, const std::string& relative,
                   std::vector<BackupItem>& plan) {
    if (auto source = resolvePath(card, relative, EntryKind::File))
        plan.push_back({*source, relative});
}

// Plans a listed file whatever happens: a missing one is a failed copy.
void planListed(const std::string& card, const std::string& relative,
                std::vector<BackupItem>& plan) {
    plan.push_back({resolvePath(card, relative, EntryKind::File).value_or(joinPath(card, relative)),
                    relative});
}

// A recording: each channel's data and index file and the audio pair, where they exist;
// an event marker file (listed from a normal folder) is copied too.
void planRecording(const std::string& card, const std::string& listed,
                   std::vector<BackupItem>& plan) {
    std::string kind = toLowerAscii(kindFolderOf(listed));
    std::string title = titleOf(listed);
    if (toLowerAscii(listed).ends_with(".edx"))
        planListed(card,
                   fileNameOf(parentFolderOf(parentFolderOf(listed))) + "/" + kind + "/" +
                       fileNameOf(listed),
                   plan);
    for (const char* channel : {"ch1", "ch2", "ch3"}) {
        std::string stem = std::string(channel) + "/" + kind + "/" + title;
        if (!resolvePath(card, stem + ".vdd", EntryKind::File)) continue;
        planListed(card, stem + ".vdd", plan);
        planListed(card, stem + ".vdx", plan);
    }
    std::string audio = "audio/" + kind + "/" + title;
    if (!resolvePath(card, audio + ".add", EntryKind::File)) return;
    planListed(card, audio + ".add", plan);
    planListed(card, audio + ".adx", plan);
}

bool skippedByBackupAll(const std::string& topFolder) {
    for (const char* skipped : kSkippedByBackupAll)
        if (equalsIgnoreCase(topFolder, skipped)) return true;
    return false;
}

void planEverything(const std::string& card, std::vector<BackupItem>& plan) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& top : fs::directory_iterator(card, error)) {
        std::string name = top.path().filename().string();
        if (top.is_regular_file(error)) plan.push_back({top.path().string(), name});
        if (!top.is_directory(error) || top.is_symlink(error) || skippedByBackupAll(name)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top, error))
            if (entry.is_regular_file(error) && !entry.is_symlink(error))
                plan.push_back(
                    {entry.path().string(), fs::relative(entry.path(), card, error).string()});
    }
}

bool makeBackupTree(const std::string& backupFolder) {
    bool ok = true;
    for (const char* folder : kBackupFolders)
        ok = makeFolders(joinPath(backupFolder, folder)) && ok;
    return ok;
}

// The text with its "%d" replaced by count (a translated text is never a format string).
std::string withCount(std::string text, size_t count) {
    size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

bool copyItem(const std::string& backupFolder, const BackupItem& item) {
    std::string target = joinPath(backupFolder, item.relative);
    return makeFolders(parentFolderOf(target)) && copyFileAtomically(item.source, target);
}

}  // namespace

bool BackupSelection::empty() const {
    return !all && events.empty() && normals.empty() && memos.empty() && logs.empty();
}

std::vector<BackupItem> planBackup(const std::string& cardFolder,
                                   const BackupSelection& selection) {
    std::vector<BackupItem> plan;
    for (const char* file : kConfigFiles)
        planIfPresent(cardFolder, std::string(kConfigFolder) + "/" + file, plan);
    if (selection.all) {
        planEverything(cardFolder, plan);
        return plan;
    }
    for (const auto* list : {&selection.events, &selection.normals})
        for (const std::string& listed : *list)
            planRecording(cardFolder, listed, plan);
    for (const std::string& memo : selection.memos) {
        planListed(cardFolder, "memo/" + fileNameOf(memo), plan);
        planIfPresent(cardFolder, "memo/" + titleOf(memo) + ".aud", plan);
    }
    for (const std::string& log : selection.logs)
        planListed(cardFolder, "log/" + fileNameOf(log), plan);
    return plan;
}

uint64_t backupSizeBytes(const std::vector<BackupItem>& plan) {
    uint64_t total = 0;
    for (const BackupItem& item : plan)
        total += uint64_t(std::max(fileSize(item.source), 0LL));
    return total;
}

std::string backupSizeLine(const DeviceTexts& texts, uint64_t bytes) {
    std::string label = texts.gui("BackupSize", "Backup Data Size");
    char line[256];
    if (bytes == 0) {
        std::snprintf(line, sizeof line, "%s : 0 MB", label.c_str());
    } else {
        uint64_t tenths = bytes * 10 / (1 << 20);
        std::snprintf(line, sizeof line, "%s : %llu.%llu MB", label.c_str(),
                      static_cast<unsigned long long>(tenths / 10),
                      static_cast<unsigned long long>(tenths % 10));
    }
    return line;
}

BackupReport runBackup(const std::string& backupFolder, const std::vector<BackupItem>& plan,
                       WorkerHost& host) {
    BackupReport report;
    host.setProgressRange(0, int(plan.size()));
    host.setProgressPos(0);
    if (!makeBackupTree(backupFolder))
        DL_TRACE("Fail to create the tree in %s", backupFolder.c_str());
    for (size_t i = 0; i < plan.size(); ++i) {
        if (host.cancelRequested()) {
            report.cancelled = true;
            break;
        }
        if (copyItem(backupFolder, plan[i])) {
            ++report.copied;
        } else {
            DL_TRACE("Copy Failed : %s", plan[i].source.c_str());
            report.failed.push_back(plan[i].source);
        }
        host.setProgressPos(int(i + 1));
    }
    host.setProgressPos(0);
    host.finished(report.cancelled ? 2 : 0);
    return report;
}

BackupOutcome runBackupFlow(const std::string& cardFolder, const std::string& backupFolder,
                            const BackupSelection& selection, UserQuestions& questions,
                            const DeviceTexts& texts, WorkerHost& host) {
    auto message = [&texts](const std::string& key, const std::string& text) {
        Question question = texts.message(key, text);
        question.caption = texts.gui("Backup", "Backup");
        return question;
    };
    if (selection.empty()) {
        questions.tell(message("NoSelected", "No selected Event/Normal/Memo/Log"));
        return BackupOutcome::NothingSelected;
    }
    if (!folderExists(backupFolder)) {
        questions.tell(
            message("FolderNotExist", "Folder does not exist, Please select folder again."));
        return BackupOutcome::FolderMissing;
    }
    host.cancelFlag() = 0;
    BackupReport report = runBackup(backupFolder, planBackup(cardFolder, selection), host);
    if (report.cancelled) {
        questions.tell(message("BackupCancel", "Backup Cancel"));
        return BackupOutcome::Cancelled;
    }
    if (!report.failed.empty()) {
        Question failed =
            message("BackupCopyFail", "Backup finished, but %d file(s) could not be copied.");
        failed.text = withCount(failed.text, report.failed.size());
        questions.tell(failed);
        return BackupOutcome::SomeFailed;
    }
    questions.tell(message("BackupOK", "Backup OK"));
    return BackupOutcome::Done;
}

}  // namespace dl
