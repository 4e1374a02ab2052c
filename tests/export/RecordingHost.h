#pragma once
// A worker host for the export tests: records what a worker reports and asks for
// cancel when a chosen status text appears.

#include <string>
#include <vector>

#include "platform/WorkerHost.h"

namespace dl::test {

class RecordingHost : public WorkerHost {
  public:
    std::string cancelOnStatus;
    std::vector<std::string> statuses;
    int finishedCode = 0;
    int lastRangeHigh = -1;
    int highestPos = 0;

    void setProgressRange(int, int high) override { lastRangeHigh = high; }
    void setProgressPos(int pos) override { highestPos = pos > highestPos ? pos : highestPos; }
    void setStatusText(const std::string& text) override {
        statuses.push_back(text);
        if (!cancelOnStatus.empty() && text == cancelOnStatus) requestCancel();
    }
    void finished(int code) override { finishedCode = code; }
};

}  // namespace dl::test
