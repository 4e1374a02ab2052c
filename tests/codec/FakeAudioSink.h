#pragma once
// An audio device for tests: records what is opened and written, and finishes buffers
// when the test says so, from the test's thread, as a device's thread would.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/AudioSink.h"

namespace dl::test {

class FakeAudioDevice {
  public:
    bool failOpen = false;

    std::unique_ptr<AudioSink> makeSink();

    // Tells the player that the oldest playing buffer has finished.
    void finishBuffer();
    // Waits until at least count buffers have been written; false after two seconds.
    bool waitForWrites(size_t count);
    // Waits until at least count opens have happened; false after two seconds.
    bool waitForOpens(size_t count);

    std::vector<AudioFormat> opens() const;
    std::vector<std::vector<int16_t>> written() const;
    bool isOpen() const;

  private:
    friend class FakeSink;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::mutex callbackMutex_;  // held while a BufferDone runs; close waits for it
    std::vector<AudioFormat> opens_;
    std::vector<std::vector<int16_t>> written_;
    AudioSink::BufferDone done_;
};

}  // namespace dl::test
