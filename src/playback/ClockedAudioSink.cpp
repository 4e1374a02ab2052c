/*
 * Plays queued audio against a TimeSource instead of a device. write() queues each buffer's
 * length, and keeps its samples too when keepSamples_ is set. Each advance() turns the
 * milliseconds passed since the last call into a sample budget that drains buffers from the front,
 * reports the finished ones through the BufferDone callback outside mutex_, then waits briefly for
 * the player to refill. open() and flush() restart the clock and the played count, and close()
 * stops both queueing and reporting.
 */
#include "playback/ClockedAudioSink.h"

#include <algorithm>
#include <chrono>

namespace dl {

namespace {

constexpr auto kRefillWait = std::chrono::seconds(2);

}  // namespace

bool ClockedAudioSink::open(const AudioFormat& format, BufferDone onBufferDone) {
    std::lock_guard callbacks(callbackMutex_);
    std::lock_guard lock(mutex_);
    done_ = std::move(onBufferDone);
    open_ = true;
    // Counted in interleaved samples, with zero or negative rate and channel count taken as 1:
    // 8000 Hz stereo gives 16000.
    samplesPerSecond_ = std::max(format.samplesPerSecond, 1) * std::max(format.channels, 1);
    lastMs_ = time_.nowMs();
    budget_ = 0;
    played_ = 0;
    buffers_.clear();
    written_.clear();
    return true;
}

bool ClockedAudioSink::write(const int16_t* samples, size_t sampleCount) {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
        buffers_.push_back(sampleCount);
        if (keepSamples_) written_.insert(written_.end(), samples, samples + sampleCount);
    }
    queued_.notify_all();
    return true;
}

void ClockedAudioSink::close() {
    std::lock_guard callbacks(callbackMutex_);
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        buffers_.clear();
        done_ = nullptr;
    }
    queued_.notify_all();
}

bool ClockedAudioSink::flush() {
    std::lock_guard callbacks(callbackMutex_);
    {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
        buffers_.clear();
        lastMs_ = time_.nowMs();
        budget_ = 0;
        played_ = 0;
    }
    queued_.notify_all();
    return true;
}

int64_t ClockedAudioSink::playedSamples() const {
    std::lock_guard lock(mutex_);
    return open_ ? played_ : -1;
}

bool ClockedAudioSink::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::vector<int16_t> ClockedAudioSink::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

void ClockedAudioSink::advance() {
    std::unique_lock callbacks(callbackMutex_);
    int finished = 0;
    size_t before = 0;
    BufferDone done;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        const int64_t now = time_.nowMs();
        budget_ += (now - lastMs_) * samplesPerSecond_;
        lastMs_ = now;
        before = buffers_.size();
        // Example at 8000 per second: 25 ms adds 200000, that is 200 samples; a 160-sample buffer
        // finishes with 40000 left, and 40 samples come off the next buffer.
        while (!buffers_.empty() && budget_ >= 1000) {
            const int64_t take = std::min<int64_t>(budget_ / 1000, int64_t(buffers_.front()));
            buffers_.front() -= size_t(take);
            played_ += take;
            budget_ -= take * 1000;
            if (buffers_.front() == 0) {
                buffers_.pop_front();
                ++finished;
            }
        }
        if (buffers_.empty()) budget_ = 0;  // a dry queue does not save up time
        done = done_;
    }
    // Runs with callbackMutex_ held but mutex_ released, so a callback may call write() again;
    // close() waits on callbackMutex_ and cannot slip in between.
    for (int i = 0; i < finished && done; ++i)
        done();
    callbacks.unlock();
    if (finished == 0) return;
    std::unique_lock lock(mutex_);
    // Ends once as many buffers are queued as before this call, once the sink closes, or once
    // kRefillWait passes.
    queued_.wait_for(lock, kRefillWait, [&] { return !open_ || buffers_.size() >= before; });
}

}  // namespace dl
