/*
 * Compares each mount-table reading with the previous one, traces mounts that vanished or
 * appeared, and reports true only when the mount holding the card folder vanished while no
 * check-disk run was going on.
 */
#include "gui/CardRemovalWatch.h"

#include "platform/Trace.h"

namespace dl {

namespace {

bool holds(const std::vector<MountEntry>& mounts, const std::string& mountPoint) {
    for (const auto& entry : mounts) {
        if (entry.mountPoint == mountPoint) return true;
    }
    return false;
}

}  // namespace

bool CardRemovalWatch::onMountTable(const std::vector<MountEntry>& mounts,
                                    const std::string& cardFolder, bool checkDiskRunning) {
    if (!started_) {
        known_ = mounts;
        started_ = true;
        return false;
    }
    std::string cardMount;
    if (!cardFolder.empty()) {
        if (auto entry = mountEntryFor(known_, cardFolder)) cardMount = entry->mountPoint;
    }
    bool cardGone = false;
    for (const auto& entry : known_) {
        if (holds(mounts, entry.mountPoint)) continue;
        DL_TRACE("Media Removed : %s", entry.mountPoint.c_str());
        // The card's mount comes from the previous reading, because the new one no longer holds
        // it; a card on the root mount "/" never counts as removed.
        if (entry.mountPoint == cardMount && cardMount != "/") cardGone = true;
    }
    for (const auto& entry : mounts) {
        if (!holds(known_, entry.mountPoint)) DL_TRACE("Media Inserted");
    }
    known_ = mounts;
    return cardGone && !checkDiskRunning;
}

}  // namespace dl
