/*
 * Gives tests an AudioSink whose calls land in a shared FakeAudioDevice: each FakeSink records
 * opens and written buffers under the device's mutex_ and wakes changed_, so waitForOpens and
 * waitForWrites return once their count is reached. The BufferDone handed to open is kept in
 * done_, which also marks the device open, and finishBuffer runs it on the test's thread. close
 * and finishBuffer both take callbackMutex_ before mutex_, so close cannot return while a callback
 * runs.
 */
#include "codec/FakeAudioSink.h"

namespace dl::test {

class FakeSink : public AudioSink {
  public:
    explicit FakeSink(FakeAudioDevice& device) : device_(device) {}
    ~FakeSink() override { close(); }

    bool open(const AudioFormat& format, BufferDone onBufferDone) override {
        std::lock_guard lock(device_.mutex_);
        // A refused open records nothing and keeps any earlier callback.
        if (device_.failOpen) return false;
        device_.opens_.push_back(format);
        device_.done_ = std::move(onBufferDone);
        device_.changed_.notify_all();
        return true;
    }
    bool write(const int16_t* samples, size_t count) override {
        std::lock_guard lock(device_.mutex_);
        // Writes before open or after close are refused and not recorded.
        if (!device_.done_) return false;
        device_.written_.emplace_back(samples, samples + count);
        device_.changed_.notify_all();
        return true;
    }
    void close() override {
        std::lock_guard callbacks(device_.callbackMutex_);
        std::lock_guard lock(device_.mutex_);
        device_.done_ = nullptr;
    }

  private:
    FakeAudioDevice& device_;
};

std::unique_ptr<AudioSink> FakeAudioDevice::makeSink() {
    return std::make_unique<FakeSink>(*this);
}

void FakeAudioDevice::finishBuffer() {
    std::lock_guard callbacks(callbackMutex_);
    AudioSink::BufferDone done;
    {
        std::lock_guard lock(mutex_);
        // The callback is copied out and called with mutex_ released, so a callback that writes
        // can lock it again.
        done = done_;
    }
    if (done) done();
}

bool FakeAudioDevice::waitForWrites(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(2),
                             [&] { return written_.size() >= count; });
}

bool FakeAudioDevice::waitForOpens(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(2), [&] { return opens_.size() >= count; });
}

std::vector<AudioFormat> FakeAudioDevice::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

std::vector<std::vector<int16_t>> FakeAudioDevice::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

bool FakeAudioDevice::isOpen() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(done_);
}

}  // namespace dl::test
