/*
 * Runs a job on a worker thread under a modal dialog. The nested Host takes the worker's reports
 * on that thread and posts each one as a queued call to the dialog's thread, where the bar, status
 * or caption are changed. finished() stores the code and ends exec(). run() starts its own
 * std::thread and joins it once exec() returns, while runStarted() leaves starting the worker to
 * its caller. Cancel, Escape and the close box only ask the worker to stop; the dialog closes when
 * finished() arrives.
 */
#include "control/CDlgWorkerProgress.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

namespace dl {

// Forwards the worker's reports to the dialog through queued calls.
class CDlgWorkerProgress::Host : public WorkerHost {
  public:
    explicit Host(CDlgWorkerProgress* dialog) : dialog_(dialog) {}

    void setProgressRange(int low, int high) override {
        post([low, high](CDlgWorkerProgress& d) { d.bar_->setRange(low, high); });
    }
    void setProgressPos(int pos) override {
        post([pos](CDlgWorkerProgress& d) { d.bar_->setValue(pos); });
    }
    void setStatusText(const std::string& text) override {
        QString shown = QString::fromStdString(text);
        post([shown](CDlgWorkerProgress& d) { d.showStatus(shown); });
    }
    bool reported() const { return reported_.load(); }
    void finished(int code) override {
        // Set on the worker's thread before posting, so run()'s thread does not report a second
        // finish.
        reported_ = true;
        post([code](CDlgWorkerProgress& d) {
            d.code_ = code;
            // finished_ is set before done() so that reject() from then on really closes the
            // dialog.
            d.finished_ = true;
            d.done(code);
        });
    }

  private:
    void post(std::function<void(CDlgWorkerProgress&)> call) {
        // The QPointer goes null if the dialog is destroyed before the queued call runs; the call
        // is then skipped.
        QPointer<CDlgWorkerProgress> dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog_,
            [dialog, call] {
                if (dialog) call(*dialog);
            },
            Qt::QueuedConnection);
    }
    CDlgWorkerProgress* dialog_;
    std::atomic<bool> reported_{false};
};

CDlgWorkerProgress::CDlgWorkerProgress(const QString& caption, const QString& cancelText,
                                       QWidget* parent)
    : QDialog(parent), host_(std::make_unique<Host>(this)) {
    setObjectName("workerProgress");
    setWindowTitle(caption);
    setModal(true);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(caption, this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancel_ = new QPushButton(cancelText, this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &CDlgWorkerProgress::requestCancel);
}

CDlgWorkerProgress::~CDlgWorkerProgress() = default;

void CDlgWorkerProgress::showStatus(const QString& text) {
    if (captionOf_)
        setWindowTitle(captionOf_(text));
    else
        status_->setText(text);
}

void CDlgWorkerProgress::requestCancel() {
    host_->requestCancel();
    if (cancelAction_) cancelAction_();
    // Disabled after one request, so Cancel is asked for once.
    cancel_->setEnabled(false);
}

void CDlgWorkerProgress::reject() {
    // Before the worker has finished, Escape or the close box only ask for a cancel.
    if (finished_)
        QDialog::reject();
    else
        requestCancel();
}

int CDlgWorkerProgress::run(std::function<void(WorkerHost&)> work) {
    finished_ = false;
    Host* host = host_.get();
    std::thread worker([host, work = std::move(work)] {
        work(*host);
        // A job that returns without calling finished() ends with code 0, so exec() always
        // returns.
        if (!host->reported()) host->finished(0);
    });
    exec();
    // finished() is the worker's last call, so the thread is about to end.
    worker.join();
    return code_;
}

int CDlgWorkerProgress::runStarted(const std::function<void(WorkerHost&)>& start) {
    finished_ = false;
    start(*host_);
    exec();
    return code_;
}

}  // namespace dl
