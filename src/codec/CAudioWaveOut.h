#pragma once
// Wave output with two alternating buffers: a feeder thread refills the buffer that has
// just finished playing with one second of audio pulled from a provider, while the other
// one plays. When the provider switches to another format the device is reopened with it.
// Stop() and a new Open() for the same rate and channels keep the device open and drop what
// it holds (a pause or a seek), where the device can; Close() releases it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "codec/AudioSink.h"

namespace dl {

// The format of the buffers being played: rate, bytes per buffer, channels.
struct WaveFormat {
    int samplesPerSecond = 8000;
    size_t bufferBytes = 1;
    int channels = 1;
    bool operator==(const WaveFormat&) const = default;
};

// One buffer's worth of audio handed over by the provider.
struct AudioChunk {
    const int16_t* samples = nullptr;  // format.bufferBytes of samples; null: silence
    WaveFormat format;
    bool end = false;  // nothing more will come: the queued buffers play out, then it stops
};

// Called on the feeder thread; the samples must stay valid until the next call.
using AudioProvider = std::function<AudioChunk()>;

class CAudioWaveOut {
  public:
    explicit CAudioWaveOut(std::unique_ptr<AudioSink> sink);
    ~CAudioWaveOut();
    CAudioWaveOut(const CAudioWaveOut&) = delete;
    CAudioWaveOut& operator=(const CAudioWaveOut&) = delete;

    // (Re)opens the device for the format, primes both buffers from the provider and starts
    // the feeder. False when there is no device or it refuses the format or a buffer; then
    // nothing plays and the caller carries on silently.
    bool Open(AudioProvider provider, double speed, double samplesPerSecond, size_t bufferBytes,
              int channels);
    // Stops feeding and drops what the device holds at once, keeping it open for the next
    // Open (closes it when the device cannot drop its queue).
    void Stop();
    // Stops and releases everything; the format falls back to 8000 / 1 / 1. Idempotent.
    void Close();

    // Output level from 0.0 (silent) to 1.0 (as recorded); it applies from the next buffer
    // filled and survives reopening.
    void setVolume(double level);
    double volume() const { return volume_.load(); }

    // Open and still feeding (false after the provider's end or a device failure).
    bool isPlaying() const;
    // Samples played since the device was opened (-1 when the device cannot tell).
    int64_t playedSamples() const { return sink_->playedSamples(); }
    WaveFormat format() const;
    double speed() const;

  private:
    enum class FillResult { Filled, FormatChanged, End };

    void stopFeeder();
    bool openDevice(const WaveFormat& format);
    bool openAndPrime(WaveFormat format);
    FillResult fill(std::vector<int16_t>& buffer, WaveFormat& wanted);
    bool writeBuffer(const std::vector<int16_t>& buffer);
    void feed();
    void bufferDone();

    // Owned by the thread in Open/Close while no feeder runs, else by the feeder thread.
    std::unique_ptr<AudioSink> sink_;
    bool deviceOpen_ = false;
    std::atomic<double> volume_{1.0};  // set by the window's thread, read by the feeder
    AudioProvider provider_;
    std::vector<int16_t> buffers_[2];
    int refillIndex_ = 0;
    std::thread feeder_;

    mutable std::mutex mutex_;  // protects everything below
    std::condition_variable wake_;
    WaveFormat format_;
    double speed_ = 1.0;
    int buffersDone_ = 0;  // finished buffers not yet refilled (set by the sink's thread)
    bool stopped_ = true;
    bool feeding_ = false;
};

}  // namespace dl
