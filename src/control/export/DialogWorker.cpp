/*
 * Runs one worker function on a thread of its own and relays its progress and status to the dialog
 * through Qt signals. The end code is posted back as a queued call to this object's thread, where
 * onEnded joins the thread before emitting done, so running() stays true until the dialog hears
 * the end.
 */
#include "control/export/DialogWorker.h"

#include <QMetaObject>

#include "export/ExportMessages.h"

namespace dl {

// The thread's lambda holds this, so destroying the worker while it runs first cancels it and then
// waits for it.
DialogWorker::~DialogWorker() {
    if (thread_.joinable()) {
        cancel();
        thread_.join();
    }
}

bool DialogWorker::start(std::function<int(WorkerHost&)> work) {
    if (thread_.joinable()) return false;
    // Resets the flag a previous Cancel set before the new thread can read it.
    cancelFlag().store(0);
    thread_ = std::thread([this, work = std::move(work)] {
        int code = work(*this);
        QMetaObject::invokeMethod(
            this, [this, code] { onEnded(code); }, Qt::QueuedConnection);
    });
    return true;
}

void DialogWorker::showProgressIn(QProgressBar* bar, QLabel* status) {
    connect(this, &DialogWorker::progressRange, bar, &QProgressBar::setRange);
    connect(this, &DialogWorker::progressPos, bar, &QProgressBar::setValue);
    connect(this, &DialogWorker::statusText, status, &QLabel::setText);
}

void DialogWorker::onEnded(int code) {
    // Joined here on the object's thread, so done is emitted only once the thread is fully gone
    // and start can run again.
    if (thread_.joinable()) thread_.join();
    emit done(code);
}

void DialogWorker::setProgressRange(int low, int high) {
    emit progressRange(low, high);
}
void DialogWorker::setProgressPos(int pos) {
    emit progressPos(pos);
}
void DialogWorker::setStatusText(const std::string& text) {
    emit statusText(QString::fromStdString(text));
}
void DialogWorker::finished(int) {}

}  // namespace dl
