#pragma once
// Forwards a worker's calls on the viewer's loaded data (close, backup, delete) to the
// GUI thread and waits for them, so the viewer's windows are only touched there.

#include <QObject>
#include <QThread>

#include "device/RecordedDataService.h"

namespace dl {

class GuiThreadRecordedData : public QObject, public RecordedDataService {
  public:
    GuiThreadRecordedData(RecordedDataService& target, QObject* guiObject)
        : QObject(guiObject), target_(target) {}

    void closeLoaded() override {
        onGuiThread([this] { target_.closeLoaded(); });
    }
    bool backupRecordings(const std::string& cardFolder) override {
        bool done = false;
        onGuiThread([&] { done = target_.backupRecordings(cardFolder); });
        return done;
    }
    void deleteRecordedFiles(const std::string& cardFolder) override {
        onGuiThread([&] { target_.deleteRecordedFiles(cardFolder); });
    }

  private:
    template <typename Call>
    void onGuiThread(Call call) {
        if (QThread::currentThread() == thread())
            call();
        else
            QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
    }

    RecordedDataService& target_;
};

}  // namespace dl
