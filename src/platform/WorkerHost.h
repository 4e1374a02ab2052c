#pragma once
// How a worker thread reports to whoever started it (a dialog, the CLI or a test):
// progress range and position, a status text, and its end with a result code. The
// cancel flag is polled by the worker; the host sets it.

#include <atomic>
#include <string>

namespace dl {

class WorkerHost {
  public:
    virtual ~WorkerHost() = default;
    // All calls come from the worker thread; the host forwards them to its own thread.
    virtual void setProgressRange(int low, int high) = 0;
    virtual void setProgressPos(int pos) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    virtual void finished(int code) = 0;

    // Non-zero asks the worker to stop at its next check.
    std::atomic<int>& cancelFlag() { return cancel_; }
    bool cancelRequested() const { return cancel_.load(std::memory_order_relaxed) != 0; }
    void requestCancel() { cancel_.store(1); }

  private:
    std::atomic<int> cancel_{0};
};

// A host that ignores reports (for synchronous use of a worker).
class NullWorkerHost : public WorkerHost {
  public:
    void setProgressRange(int, int) override {}
    void setProgressPos(int) override {}
    void setStatusText(const std::string&) override {}
    void finished(int) override {}
};

}  // namespace dl
