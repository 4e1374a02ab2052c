/*
 * Runs a file-system check on a removable card as a series of phases on the calling worker thread.
 * Each phase is stored in an atomic that other threads read through phase(), and is shown to the
 * WorkerHost as status text and a progress percent. run unmounts the card, checks it, repairs only
 * an inconsistent volume, remounts what was mounted and then deletes recovery leftovers from the
 * root. Every exit, early or not, goes through finish, which fills in the message, resets the
 * phase to Idle and calls host.finished.
 */
#include "catalogue/CheckDisk.h"

#include <filesystem>

#include "platform/FatVolumeTools.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// Root entries read straight from a FAT volume carry a folder flag, so folders are tested against
// FOUND.* and files against FSCK*.REC.
bool isFragmentName(const std::string& name, bool folder) {
    return folder ? wildcardMatch("FOUND.*", name) : wildcardMatch("FSCK*.REC", name);
}

// A cancelled step maps to Cancelled; every other step that is not ok, including a card that is
// gone, maps to Failure.
CheckDiskStatus statusOf(const CardStepResult& step) {
    return step.status == CardStep::Cancelled ? CheckDiskStatus::Cancelled
                                              : CheckDiskStatus::Failure;
}

}  // namespace

std::string CheckDisk::title(const LanguageTable& texts) {
    return texts.text("GUI", "CheckDisk", "Check Disk");
}

std::string CheckDisk::phaseText(const LanguageTable& texts, CheckDiskPhase phase) {
    switch (phase) {
        case CheckDiskPhase::Unmount:
            return texts.text("GUI", "CheckDiskUnmount", "Unmounting the card");
        case CheckDiskPhase::Check:
            return texts.text("GUI", "CheckDiskCheck", "Checking the file system");
        case CheckDiskPhase::Repair:
            return texts.text("GUI", "CheckDiskRepair", "Repairing the file system");
        case CheckDiskPhase::Mount:
            return texts.text("GUI", "CheckDiskMount", "Mounting the card");
        case CheckDiskPhase::CleanUp:
            return texts.text("GUI", "CheckDiskCleanUp", "Removing recovered fragments");
        case CheckDiskPhase::Idle:
            break;
    }
    return "";
}

// The phase is published for phase() readers first, then shown as status text together with its
// percent (0, 10, 45, 85, 95).
void CheckDisk::enter(CheckDiskPhase phase, int percent, WorkerHost& host) {
    phase_.store(phase);
    host.setStatusText(phaseText(texts_, phase));
    host.setProgressPos(percent);
}

CheckDiskResult CheckDisk::run(const RemovableCard& card, WorkerHost& host) {
    CheckDiskResult result;
    result.target = card.device;
    host.setProgressRange(0, 100);
    if (!card.isFat()) {
        result.detail = card.device + " does not hold a FAT file system";
        return finish(std::move(result), CheckDiskStatus::Failure, host);
    }
    if (host.cancelRequested()) return finish(std::move(result), CheckDiskStatus::Cancelled, host);
    // The file system must not be in use while it is checked: take it off, put it back.
    bool wasMounted = !card.isImageFile && !card.mountPoint.empty();
    enter(CheckDiskPhase::Unmount, 0, host);
    if (CardStepResult off = cards_.unmount(card); !off.ok()) {
        result.detail = off.detail;
        return finish(std::move(result), statusOf(off), host);
    }
    enter(CheckDiskPhase::Check, 10, host);
    // Only the check receives the cancel flag; once a repair starts it runs to its end.
    CardStepResult checked = cards_.check(card, &host.cancelFlag());
    CardStepResult repaired = CardStepResult::done();
    if (checked.ok() && !checked.consistent && !host.cancelRequested()) {
        result.errorsFound = true;
        enter(CheckDiskPhase::Repair, 45, host);
        repaired = cards_.repair(card);
    }
    std::string mountPoint;
    // Remounting is skipped when the check or the repair reports the card gone. A mount failure
    // replaces the result only when the repair succeeded, so an earlier repair failure keeps its
    // own detail.
    if (wasMounted && checked.status != CardStep::Gone && repaired.status != CardStep::Gone) {
        enter(CheckDiskPhase::Mount, 85, host);
        CardStepResult back = cards_.mount(card);
        mountPoint = back.mountPoint;
        if (!back.ok() && repaired.ok()) repaired = back;  // a card that cannot come back failed
    }
    // A failed check wins over the repair or remount result. A cancel that arrives after a clean
    // check turns success into Cancelled, but once errors were found and repaired the run still
    // ends as a success.
    CardStepResult outcome = !checked.ok() ? checked : repaired;
    if (outcome.ok() && host.cancelRequested() && !result.errorsFound)
        outcome = CardStepResult::of(CardStep::Cancelled);
    if (!outcome.ok()) {
        result.detail = outcome.detail;
        return finish(std::move(result), statusOf(outcome), host);
    }
    enter(CheckDiskPhase::CleanUp, 95, host);
    // A remounted card is cleaned through its new mountPoint with an empty device. An image or an
    // unmounted card has an empty mountPoint, so its FAT volume on the device is edited directly.
    result.removed = removeRecoveredFragments(
        mountPoint, card.isImageFile || !wasMounted ? card.device : std::string());
    host.setProgressPos(100);
    return finish(std::move(result), CheckDiskStatus::Success, host);
}

CheckDiskResult CheckDisk::finish(CheckDiskResult result, CheckDiskStatus status,
                                  WorkerHost& host) {
    result.status = status;
    switch (status) {
        case CheckDiskStatus::Success:
            result.messageKey = "CheckDiskOK";
            result.message = texts_.text("Message", "CheckDiskOK", "CheckDisk OK");
            break;
        case CheckDiskStatus::Failure:
            result.messageKey = "CheckDiskFail";
            result.message = texts_.text("Message", "CheckDiskFail", "CheckDisk Fail");
            break;
        case CheckDiskStatus::Cancelled:
            result.messageKey = "CheckDiskCancel";
            result.message = texts_.text("Message", "CheckDiskCancel", "CheckDisk Cancel");
            break;
    }
    if (!result.detail.empty()) DL_TRACE("CheckDisk: %s", result.detail.c_str());
    // A success keeps 100% and the clean-up text on screen; a failure or a cancel clears both.
    if (status != CheckDiskStatus::Success) {
        host.setProgressPos(0);
        host.setStatusText("");
    }
    phase_.store(CheckDiskPhase::Idle);
    // The finished code is the enum value: 0 success, 1 failure, 2 cancelled.
    host.finished(int(status));
    return result;
}

std::vector<std::string> removeRecoveredFragments(const std::string& mountPoint,
                                                  const std::string& device) {
    std::vector<std::string> removed;
    if (!mountPoint.empty()) {
        for (EntryKind kind : {EntryKind::File, EntryKind::Folder})
            for (const std::string& path :
                 findEntries(mountPoint, kind == EntryKind::File ? "FSCK*.REC" : "FOUND.*", kind)) {
                std::error_code error;
                // The error_code overload means an entry that cannot be removed is skipped instead
                // of throwing; only file names go into the result.
                std::filesystem::remove_all(path, error);
                if (!error) removed.push_back(fileNameOf(path));
            }
        return removed;
    }
    // With neither a mount point nor a device, nothing is touched and the list stays empty.
    if (device.empty()) return removed;
    for (const FatRootEntry& entry : fatImageRootEntries(device))
        if (isFragmentName(entry.name, entry.folder) &&
            removeFatImageEntry(device, entry.name, entry.folder))
            removed.push_back(entry.name);
    return removed;
}

}  // namespace dl
