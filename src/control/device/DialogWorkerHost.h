#pragma once
// A WorkerHost for a dialog: the worker's reports arrive as queued signals on the
// dialog's thread, where they move a progress bar and end the run.

#include <QObject>

#include "platform/WorkerHost.h"

namespace dl {

class DialogWorkerHost : public QObject, public WorkerHost {
    Q_OBJECT
  public:
    using QObject::QObject;

    void setProgressRange(int low, int high) override { emit progressRange(low, high); }
    void setProgressPos(int pos) override { emit progressPos(pos); }
    void setStatusText(const std::string& text) override {
        emit statusText(QString::fromStdString(text));
    }
    void finished(int code) override { emit workerFinished(code); }

  signals:
    void progressRange(int low, int high);
    void progressPos(int pos);
    void statusText(const QString& text);
    void workerFinished(int code);
};

}  // namespace dl
