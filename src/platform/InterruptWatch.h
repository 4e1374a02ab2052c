#pragma once
// Ctrl+C (SIGINT) as a cancel request for a batch job: while an InterruptWatch lives, the
// first interrupt sets the given flag instead of ending the process, so the job can stop
// and clean up; a second interrupt ends the process as usual.

#include <atomic>

namespace dl {

class InterruptWatch {
  public:
    explicit InterruptWatch(std::atomic<int>& cancelFlag);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // True once an interrupt arrived while watching.
    static bool interrupted();
};

}  // namespace dl
