#pragma once
// A modal progress dialog over one worker thread: a caption, a status line, a progress bar
// and Cancel. The worker reports through WorkerHost from its own thread; the reports are
// forwarded to the dialog's thread. Cancel only sets the worker's cancel flag: the dialog
// ends when the worker calls finished(), never before, so the worker outlives nothing.

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/WorkerHost.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace dl {

class CDlgWorkerProgress : public QDialog {
    Q_OBJECT
  public:
    CDlgWorkerProgress(const QString& caption, const QString& cancelText,
                       QWidget* parent = nullptr);
    ~CDlgWorkerProgress() override;

    // Turns a status text of the worker into the dialog's caption (none: the status line).
    void setCaptionForStatus(std::function<QString(const QString&)> captionOf) {
        captionOf_ = std::move(captionOf);
    }
    // Starts work on a thread and runs the dialog until the worker has finished; returns
    // the code the worker finished with.
    int run(std::function<void(WorkerHost&)> work);
    // For a worker that another object starts: start(host) is called on this thread and
    // must start the worker, which reports to host and calls host.finished() last. Runs
    // the dialog until then.
    int runStarted(const std::function<void(WorkerHost&)>& start);

    QProgressBar* progressBar() const { return bar_; }
    QLabel* statusLabel() const { return status_; }
    // Asks the worker to stop (the Cancel button).
    void requestCancel();
    // What Cancel does besides setting the host's cancel flag (a worker that polls a
    // status of its own).
    void setCancelAction(std::function<void()> action) { cancelAction_ = std::move(action); }

  protected:
    void reject() override;  // Escape and the close box ask for a cancel, nothing more

  private:
    class Host;
    void showStatus(const QString& text);

    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    std::unique_ptr<Host> host_;
    std::function<QString(const QString&)> captionOf_;
    std::function<void()> cancelAction_;
    int code_ = 0;
    bool finished_ = false;
};

}  // namespace dl
