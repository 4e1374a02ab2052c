#pragma once
// Runs an export worker on a thread of its own for a dialog: progress and status text
// reach the dialog's widgets through queued calls, Cancel sets the worker's cancel flag,
// and the end code is handed to the dialog's callback on its own thread.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <thread>

#include "platform/WorkerHost.h"

namespace dl {

class DialogWorker : public QObject, public WorkerHost {
    Q_OBJECT
  public:
    explicit DialogWorker(QObject* parent = nullptr) : QObject(parent) {}
    ~DialogWorker() override;

    // Starts work on a new thread; false when a worker is still running.
    bool start(std::function<int(WorkerHost&)> work);
    bool running() const { return thread_.joinable(); }
    // The worker's progress goes to bar and its status text to status.
    void showProgressIn(QProgressBar* bar, QLabel* status);
    void cancel() { cancelFlag().store(2); }

    // WorkerHost, called from the worker's thread.
    void setProgressRange(int low, int high) override;
    void setProgressPos(int pos) override;
    void setStatusText(const std::string& text) override;
    void finished(int code) override;

  signals:
    void progressRange(int low, int high);
    void progressPos(int pos);
    void statusText(const QString& text);
    // The worker's thread has ended; code is its end code.
    void done(int code);

  private:
    void onEnded(int code);

    std::thread thread_;
};

}  // namespace dl
