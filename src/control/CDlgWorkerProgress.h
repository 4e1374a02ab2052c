#pragma once
// A modal progress dialog over one worker thread: a caption, a status line, a progress bar
// and Cancel. The worker reports through WorkerHost from its own thread; the reports are
// forwarded to the dialog's thread. Cancel only sets the worker's cancel flag: the dialog
// ends when the worker calls finished(), never before, so the worker outlives nothing.

#include <QDialog>
#include <atomic>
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

    QProgressBar* progressBar() const { return bar_; }
    QLabel* statusLabel() const { return status_; }
    // Asks the worker to stop (the Cancel button).
    void requestCancel();
    // A worker that polls its own status integer: Cancel also stores cancelValue in it.
    void setStatusFlag(std::atomic<int>* status, int cancelValue) {
        statusFlag_ = status;
        cancelValue_ = cancelValue;
    }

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
    std::atomic<int>* statusFlag_ = nullptr;
    int cancelValue_ = 0;
    int code_ = 0;
    bool finished_ = false;
};

}  // namespace dl
