#pragma once
// An opened backup checked against its manifest: every file is read and hashed on a thread of
// its own while the viewer is used, and the result is handed to the window on the GUI thread.
// Opening another folder, or closing the window, stops a check that still runs.

#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "device/BackupManifest.h"

namespace dl {

class OpenedBackupCheck : public QObject {
  public:
    using Report = std::function<void(const std::string& folder, const ManifestCheck& check)>;

    explicit OpenedBackupCheck(Report report) : report_(std::move(report)) {}
    ~OpenedBackupCheck() override { stop(); }

    // Starts checking folder (stopping a check that runs).
    void start(const std::string& folder);
    // Stops a running check; its result is never reported.
    void stop();
    // A check runs or its result waits to be reported.
    bool pending() const { return pending_; }

  private:
    Report report_;
    std::thread thread_;
    // Set by the GUI thread, read by the checking thread between files.
    std::atomic<bool> cancel_{false};
    // GUI thread only: which start a result belongs to.
    int generation_ = 0;
    bool pending_ = false;
};

}  // namespace dl
