/*
 * Plans a card backup and carries it out. planBackup resolves each selected file on the card
 * ignoring case and turns it into BackupItem records of card path and path below the backup
 * folder, settings files first. runBackup groups each video or audio data file with its index
 * partner and hands each group to PlanCopier, which copies through VerifiedCopy and commits only
 * when every member copied. It then rereads all copies from the medium and merges their digests
 * into the manifest. runBackupFlow adds the folder checks and messages; progress, cancelling and
 * the finish code go through WorkerHost.
 */
#include "device/CardBackup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "device/BackupManifest.h"
#include "device/RecorderSettings.h"
#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

// Created in every backup even when nothing is copied into them, so the copy keeps the card's
// layout.
constexpr const char* kBackupFolders[] = {"ch1/event", "ch1/normal", "ch2/event",   "ch2/normal",
                                          "ch3/event", "ch3/normal", "audio/event", "audio/normal",
                                          "memo",      "log",        "config"};
// Compared, ignoring case, only with names at the card's top.
constexpr const char* kSkippedByBackupAll[] = {"config", "pcsw", "program"};
constexpr const char* kConfigFiles[] = {"set.ini", "system.ini", "version.ini"};

std::string titleOf(const std::string& path) {
    std::string name = fileNameOf(path);
    // A name without a dot is kept whole, since rfind's npos makes substr take everything; "a.vdd"
    // gives "a".
    return name.substr(0, name.rfind('.'));
}

// "event" or "normal" from the folder a listed file lies in.
std::string kindFolderOf(const std::string& path) {
    // Example: "ch1/event/a.vdd" gives "event".
    return fileNameOf(parentFolderOf(path));
}

// Plans relative (found ignoring case) when it exists on the card.
void planIfPresent(const std::string& card, const std::string& relative,
                   std::vector<BackupItem>& plan) {
    // A file that does not exist is left out silently, unlike planListed.
    if (auto source = resolvePath(card, relative, EntryKind::File))
        plan.push_back({*source, relative, {}});
}

// Plans a listed file whatever happens: a missing one is a failed copy.
void planListed(const std::string& card, const std::string& relative,
                std::vector<BackupItem>& plan) {
    // When the file is not found the plain joined path is kept, so the copy fails later and is
    // reported.
    plan.push_back({resolvePath(card, relative, EntryKind::File).value_or(joinPath(card, relative)),
                    relative,
                    {}});
}

// A recording: each channel's data and index file and the audio pair, where they exist;
// an event marker file (listed from a normal folder) is copied too.
void planRecording(const std::string& card, const std::string& listed,
                   std::vector<BackupItem>& plan) {
    // Lower-cased, so every relative path built from it is lower case too.
    std::string kind = toLowerAscii(kindFolderOf(listed));
    std::string title = titleOf(listed);
    // For "x/ch1/normal/a.edx" the grandparent's name gives "ch1", so the marker goes to
    // "ch1/normal/a.edx".
    if (toLowerAscii(listed).ends_with(".edx"))
        planListed(card,
                   fileNameOf(parentFolderOf(parentFolderOf(listed))) + "/" + kind + "/" +
                       fileNameOf(listed),
                   plan);
    for (const char* channel : {"ch1", "ch2", "ch3"}) {
        std::string stem = std::string(channel) + "/" + kind + "/" + title;
        // A channel is planned only if its data file exists; its index is then planned by
        // planListed, so a missing index becomes a failure.
        if (!resolvePath(card, stem + ".vdd", EntryKind::File)) continue;
        planListed(card, stem + ".vdd", plan);
        planListed(card, stem + ".vdx", plan);
    }
    std::string audio = "audio/" + kind + "/" + title;
    // The audio pair follows the same rule as a channel.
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
    // A top folder named like config, pcsw or program is left out in any case.
    FolderTree tree = walkRegularFiles(card, [](const std::string& relative) {
        // Nested paths always pass; at the top only names that are not skipped.
        return relative.find('/') != std::string::npos || !skippedByBackupAll(relative);
    });
    for (const std::string& relative : tree.files)
        plan.push_back({joinPath(card, relative), relative, {}});
    for (const std::string& relative : tree.unreadable)
        plan.push_back({relative == "." ? card : joinPath(card, relative), relative,
                        "the folder cannot be read"});
}

bool makeBackupTree(const std::string& backupFolder) {
    bool ok = true;
    for (const char* folder : kBackupFolders)
        ok = makeFolders(joinPath(backupFolder, folder)) && ok;
    return ok;
}

// The text with its "%d" replaced by count (a translated text is never a format string).
std::string withCount(std::string text, size_t count) {
    // Only the first "%d" is replaced.
    size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

// The other half of an index/data pair ("x.vdd" and "x.vdx", "x.add" and "x.adx"), as a
// lower-case relative path; empty for other files.
std::string companionOf(const std::string& relative) {
    // Example: "CH1/Event/a.VDD" gives "ch1/event/a.vdx"; lower case matches runBackup's byPath
    // keys.
    static const std::pair<const char*, const char*> kPairs[] = {
        {".vdd", ".vdx"}, {".vdx", ".vdd"}, {".add", ".adx"}, {".adx", ".add"}};
    std::string lower = toLowerAscii(relative);
    for (const auto& [extension, other] : kPairs)
        if (lower.ends_with(extension)) return lower.substr(0, lower.size() - 4) + other;
    return {};
}

// Copies a file, or a pair that is put in place only when both halves are checked.
class PlanCopier {
  public:
    PlanCopier(const std::string& backupFolder, BackupReport& report)
        : folder_(backupFolder), report_(report) {}

    // Every member is first written, stopping at the first failure, and only when all wrote are
    // they committed, stopping at the first commit that fails; any failure reports the whole group
    // and records none of it.
    void copy(const std::vector<const BackupItem*>& items) {
        std::vector<std::unique_ptr<VerifiedCopy>> copies;
        const BackupItem* failed = nullptr;
        std::string failedPath, reason;
        for (const BackupItem* item : items) {
            std::string target = joinPath(folder_, item->relative);
            auto copy = std::make_unique<VerifiedCopy>();
            if (!makeFolders(parentFolderOf(target))) {
                // errno is read right after makeFolders fails, before another call can change it.
                failed = item, failedPath = parentFolderOf(target), reason = std::strerror(errno);
                break;
            }
            if (!copy->copy(item->source, target)) {
                failed = item, failedPath = copy->failedPath(), reason = copy->reason();
                break;
            }
            copies.push_back(std::move(copy));
        }
        for (size_t i = 0; !failed && i < copies.size(); ++i)
            if (!copies[i]->commit())
                failed = items[i], failedPath = copies[i]->failedPath(),
                reason = copies[i]->reason();
        if (failed) {
            fail(items, failed, failedPath, reason);
            return;
        }
        // entries_ and sources_ grow together, so index i pairs an entry with its card file in
        // verifyOnMedium.
        for (size_t i = 0; i < items.size(); ++i) {
            entries_.push_back({copies[i]->sha256(), items[i]->relative});
            sources_.push_back(items[i]->source);
            ++report_.copied;
        }
    }

    // Reads every copy back from the backup medium once all are written, and compares it
    // with the card. A stick that holds less than it claims keeps each copy right after it
    // is written and loses it when a later copy lands on the same cells; a worn one may
    // lose it later still. False when cancelled.
    bool verifyOnMedium(WorkerHost& host) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            // Cancelling leaves the copies not yet reread counted as copied.
            if (host.cancelRequested()) return false;
            std::string target = joinPath(folder_, entries_[i].relative);
            std::string problem;
            std::optional<std::string> actual = sha256OnMedium(target, problem);
            // An empty optional never equals a digest, so a copy that cannot be read back also
            // fails.
            if (actual == entries_[i].sha256) continue;
            DL_TRACE("Verify Failed : %s", target.c_str());
            // The copy moves from the copied count to the failures; its entry stays for the
            // manifest.
            --report_.copied;
            report_.failures.push_back(
                {sources_[i], target,
                 actual ? "the copy read back from the backup medium differs from the card"
                        : "the copy cannot be read back from the backup medium: " + problem});
        }
        return true;
    }

    const std::vector<ManifestEntry>& entries() const { return entries_; }

  private:
    // Every item of a failed group is reported; the one that failed with its reason.
    void fail(const std::vector<const BackupItem*>& items, const BackupItem* failed,
              const std::string& failedPath, const std::string& reason) {
        for (const BackupItem* item : items) {
            DL_TRACE("Copy Failed : %s", item->source.c_str());
            // Only the failing member carries the real path and reason; its partners get a shared
            // one.
            if (item == failed)
                report_.failures.push_back({item->source, failedPath, reason});
            else
                report_.failures.push_back({item->source, joinPath(folder_, item->relative),
                                            "its index or data file could not be copied"});
        }
    }

    std::string folder_;
    BackupReport& report_;
    // Digests from VerifiedCopy, taken while reading the card.
    std::vector<ManifestEntry> entries_;  // the copies in place, with the card's digests
    std::vector<std::string> sources_;    // the card file of each entry
};

}  // namespace

bool BackupSelection::empty() const {
    // "all" alone counts as a selection.
    return !all && events.empty() && normals.empty() && memos.empty() && logs.empty();
}

std::vector<BackupItem> planBackup(const std::string& cardFolder,
                                   const BackupSelection& selection) {
    std::vector<BackupItem> plan;
    // Planned for every selection, "all" included; planEverything's filter skips the config
    // folder, so they are not planned twice.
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
        // Only the listed file's name is kept, placed in the card's memo folder; its .aud sound is
        // optional.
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
        if (item.unreadable.empty()) total += uint64_t(std::max(fileSize(item.source), 0LL));
    return total;
}

std::string backupSizeLine(const DeviceTexts& texts, uint64_t bytes) {
    std::string label = texts.gui("BackupSize", "Backup Data Size");
    char line[256];
    // Zero is printed without a decimal.
    if (bytes == 0) {
        std::snprintf(line, sizeof line, "%s : 0 MB", label.c_str());
    } else {
        // Tenths of a mebibyte, truncated. Example: 12900000 bytes gives 129000000 / 1048576 =
        // 123, printed "12.3 MB".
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
    // Progress counts plan items, unreadable ones and both members of a pair included.
    host.setProgressRange(0, int(plan.size()));
    host.setProgressPos(0);
    // A failure is only traced; each copy makes its own parent folders anyway.
    if (!makeBackupTree(backupFolder))
        DL_TRACE("Fail to create the tree in %s", backupFolder.c_str());
    PlanCopier copier(backupFolder, report);
    std::unordered_map<std::string, size_t> byPath;
    for (size_t i = 0; i < plan.size(); ++i)
        byPath.emplace(toLowerAscii(plan[i].relative), i);
    std::vector<bool> done(plan.size(), false);
    int copiedItems = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        // Items already copied as a partner are skipped.
        if (done[i]) continue;
        // Checked before each group only, so a started group is finished.
        if (host.cancelRequested()) {
            report.cancelled = true;
            break;
        }
        done[i] = true;
        if (!plan[i].unreadable.empty()) {
            DL_TRACE("Copy Failed : %s", plan[i].source.c_str());
            // The folder itself stands as both source and path of the failure.
            report.failures.push_back({plan[i].source, plan[i].source, plan[i].unreadable});
            host.setProgressPos(++copiedItems);
            continue;
        }
        std::vector<const BackupItem*> group{&plan[i]};
        auto companion = byPath.find(companionOf(plan[i].relative));
        // A partner not in the plan, or already handled, leaves the file to be copied alone.
        if (companion != byPath.end() && !done[companion->second]) {
            group.push_back(&plan[companion->second]);
            done[companion->second] = true;
        }
        copier.copy(group);
        copiedItems += int(group.size());
        host.setProgressPos(copiedItems);
    }
    // Rereading is skipped after a cancel; a cancel during rereading also counts.
    if (!report.cancelled) report.cancelled = !copier.verifyOnMedium(host);
    // The manifest keeps the card's digests: a copy the medium did not keep shows as changed.
    std::string reason;
    // Written only when something was copied, and with every entry, whether or not its reread
    // matched.
    if (!copier.entries().empty() && !mergeBackupManifest(backupFolder, copier.entries(), reason))
        report.manifestError = reason;
    host.setProgressPos(0);
    host.finished(report.cancelled ? 2 : 0);
    return report;
}

BackupOutcome runBackupFlow(const std::string& cardFolder, const std::string& backupFolder,
                            const BackupSelection& selection, Prompts& prompts,
                            const DeviceTexts& texts, WorkerHost& host) {
    const TextRef caption{"GUI", "Backup", "Backup"};
    // The checks run in order and each stops the flow with its own message.
    if (selection.empty()) {
        prompts.tell(Tone::Warning, caption,
                     texts.message("NoSelected", "No selected Event/Normal/Memo/Log"));
        return BackupOutcome::NothingSelected;
    }
    if (!folderExists(backupFolder)) {
        prompts.tell(
            Tone::Warning, caption,
            texts.message("FolderNotExist", "Folder does not exist, Please select folder again."));
        return BackupOutcome::FolderMissing;
    }
    // errno is read right after the probe, for the system's reason.
    if (!folderWritable(backupFolder, "test.dat")) {
        prompts.tell(Tone::Error, caption,
                     texts.message("FolderNotAuthority", "You don't have access to this folder.",
                                   " " + backupFolder + ": " + std::strerror(errno)));
        return BackupOutcome::FolderNotWritable;
    }
    // Reset so an earlier cancel does not stop this run.
    host.cancelFlag() = 0;
    BackupReport report = runBackup(backupFolder, planBackup(cardFolder, selection), host);
    if (report.cancelled) {
        prompts.tell(Tone::Information, caption, texts.message("BackupCancel", "Backup Cancel"));
        return BackupOutcome::Cancelled;
    }
    // A manifest error alone also reports failure, with a count of 0. Only the first failed file
    // is detailed.
    if (!report.failures.empty() || !report.manifestError.empty()) {
        const TextRef failed =
            texts.message("BackupCopyFail", "Backup finished, but %d file(s) could not be copied.");
        std::string text = withCount(failed.in(texts.table()), report.failures.size());
        if (!report.failures.empty())
            text += " " + report.failures.front().path + ": " + report.failures.front().reason;
        else
            text += " " + report.manifestError;
        prompts.tell(Tone::Error, caption, PromptText::formatted(failed.key, text));
        return BackupOutcome::SomeFailed;
    }
    prompts.tell(Tone::Information, caption, texts.message("BackupOK", "Backup OK"));
    // report.copied counts only copies that survived the reread.
    prompts.report(texts.table().text("GUI", "StatusBackedUp", "Backed up") + " " +
                   std::to_string(report.copied) + " " +
                   texts.table().text("GUI", "StatusFilesTo", "files to") + " " + backupFolder);
    return BackupOutcome::Done;
}

}  // namespace dl
