#pragma once
// The loading of one entry (a drive, a log or the previews), without widgets: a worker
// thread fills it while the window waits, showing a progress dialog or the list window's
// progress. The status is shared with the worker: running, cancel requested (Cancel was
// pressed), failed (the worker failed). The load ends only after the worker's end has
// arrived (WorkerHost::finished), loaded, cancelled or failed.
//
// A view (the GUI's progress dialog) drives it like this:
//   dialog.start(host);        // host receives progress and finished() from the worker
//   ... Cancel button → dialog.cancel(); keep waiting ...
//   on host.finished(code):    LoadResult result = dialog.result();
// Without a view, runBlocking(host) does both and returns the result.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "app/LanguageTable.h"
#include "platform/WorkerHost.h"
#include "playback/LoadResult.h"

namespace dl {

class EntryLoading {
  public:
    enum Mode { kEventDrive = 1, kNormalDrive = 2, kLog = 4, kPreview = 5 };

    // The worker's body: fills its entry, polls status for a cancel request and sets it to
    // failed on failure; progress goes to host. It runs on the dialog's worker thread.
    using Work = std::function<void(SharedLoadStatus& status, WorkerHost& host)>;

    EntryLoading(Mode mode, int entryIndex, int entryCount, Work work);
    ~EntryLoading();  // waits for a worker still running
    EntryLoading(const EntryLoading&) = delete;
    EntryLoading& operator=(const EntryLoading&) = delete;

    Mode mode() const { return mode_; }
    int entryIndex() const { return entryIndex_; }
    int entryCount() const { return entryCount_; }
    // Event and normal drives show their progress in the list window, not in the dialog.
    bool hidden() const { return mode_ == kEventDrive || mode_ == kNormalDrive; }
    // "EVENT File Loading  [ 2 / 3 ]", "Preview File Loading", ...
    std::string caption(const LanguageTable& texts) const;
    static std::string cancelText(const LanguageTable& texts);

    // Starts the worker; host receives its progress and, last, finished(the result's number), both
    // from the worker thread. host must outlive the worker (until result() returned).
    void start(WorkerHost& host);
    // The Cancel button: asks the worker to stop; the dialog still waits for its end.
    void cancel();
    SharedLoadStatus& status() { return status_; }
    // Waits for the worker's end and tells how it ended: loaded, cancelled or failed.
    LoadResult result();
    LoadResult runBlocking(WorkerHost& host);

  private:
    // Forwards the worker's reports to the view's host and makes the view's own cancel
    // request count as the Cancel button.
    class Relay : public WorkerHost {
      public:
        Relay(EntryLoading& dialog, WorkerHost& view) : dialog_(dialog), view_(view) {}
        void setProgressRange(int low, int high) override;
        void setProgressPos(int pos) override;
        void setStatusText(const std::string& text) override;
        // A worker's own end report is not the dialog's end: ignored (see end()).
        void finished(int) override {}
        // The dialog's end, after the worker has returned.
        void end(int code) { view_.finished(code); }

      private:
        void takeViewCancel();
        EntryLoading& dialog_;
        WorkerHost& view_;
    };
    LoadResult resultOfStatus() const;

    Mode mode_;
    int entryIndex_;
    int entryCount_;
    Work work_;
    SharedLoadStatus status_{LoadStatus::Running};
    std::unique_ptr<Relay> relay_;
    std::thread worker_;
};

}  // namespace dl
