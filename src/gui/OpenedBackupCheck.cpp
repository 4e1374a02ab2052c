/*
 * Runs checkBackupManifest on a worker thread and queues its result to the object's thread. A
 * generation counter drops any result from an earlier start or a stopped check.
 */
#include "gui/OpenedBackupCheck.h"

#include <QMetaObject>

namespace dl {

void OpenedBackupCheck::start(const std::string& folder) {
    // Joins the previous thread before thread_ is reassigned, because assigning over a joinable
    // std::thread terminates the program.
    stop();
    cancel_ = false;
    pending_ = true;
    const int generation = ++generation_;
    thread_ = std::thread([this, folder, generation] {
        ManifestCheck check = checkBackupManifest(folder, &cancel_);
        // A cancelled check posts nothing, so pending_ is reset only by stop().
        if (cancel_) return;
        QMetaObject::invokeMethod(
            this,
            [this, folder, generation, check] {
                if (generation != generation_) return;  // a later start or a stop came first
                pending_ = false;
                report_(folder, check);
            },
            Qt::QueuedConnection);
    });
}

void OpenedBackupCheck::stop() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
    // Bumping the generation makes any result already queued return without reporting.
    ++generation_;
    pending_ = false;
}

}  // namespace dl
