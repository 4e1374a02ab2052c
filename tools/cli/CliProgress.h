#pragma once
// A worker host for drivlook-cli: the worker's status texts and its progress in steps of
// ten per cent on stderr; Ctrl+C asks the worker to cancel (see InterruptWatch).

#include <iostream>
#include <string>

#include "platform/WorkerHost.h"

namespace dl::cli {

class StderrProgressHost : public WorkerHost {
  public:
    explicit StderrProgressHost(std::string command) : command_(std::move(command)) {}

    void setProgressRange(int low, int high) override {
        low_ = low;
        high_ = high;
        lastTenth_ = -1;
    }
    void setProgressPos(int pos) override {
        if (high_ <= low_ || pos <= low_) return;
        int tenth = int(10LL * (pos - low_) / (high_ - low_));
        if (tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::cerr << command_ << ": " << status_ << (status_.empty() ? "" : " ") << tenth * 10
                  << "%\n";
    }
    void setStatusText(const std::string& text) override { status_ = text; }
    void finished(int code) override { code_ = code; }

    int code() const { return code_; }

  private:
    std::string command_;
    std::string status_;
    int low_ = 0;
    int high_ = 0;
    int lastTenth_ = -1;
    int code_ = 0;
};

}  // namespace dl::cli
