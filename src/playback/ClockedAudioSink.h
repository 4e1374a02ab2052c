#pragma once
// An audio output without a device that plays on a time source: the real clock (the
// command line's --realtime) or a virtual one (tests, the command line's virtual clock).
// It can keep every sample handed to it, so a test can listen to what the viewer played.
//
//   VirtualTimeSource time;  ClockedAudioSink sink(time);
//   ... time.advance(25);  sink.advance();   // plays 25 ms, reports finished buffers
//
// Threads: open/write/close come from the player's threads, advance from the thread that
// moves the time; the queue is guarded by mutex_, buffer-done calls by callbackMutex_.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "codec/AudioSink.h"
#include "playback/PlayClockParts.h"

namespace dl {

class ClockedAudioSink : public AudioSink {
  public:
    // keepSamples: written() returns what was played (tests); off for long runs, whose memory
    // would grow with every second played.
    explicit ClockedAudioSink(const TimeSource& time, bool keepSamples = true)
        : time_(time), keepSamples_(keepSamples) {}

    bool open(const AudioFormat& format, BufferDone onBufferDone) override;
    bool write(const int16_t* samples, size_t sampleCount) override;
    void close() override;
    bool flush() override;
    int64_t playedSamples() const override;

    // Plays what the time passed since the last call allows (a queue that runs dry plays
    // nothing meanwhile), reports the buffers that finished, and waits a little for the
    // player to queue as many buffers as before.
    void advance();
    bool isOpen() const;
    // Every sample written since the last open, in order (empty unless kept).
    std::vector<int16_t> written() const;

  private:
    const TimeSource& time_;
    const bool keepSamples_;
    std::mutex callbackMutex_;  // held while buffer-done calls run, and by close()
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    BufferDone done_;
    bool open_ = false;
    int samplesPerSecond_ = 8000;
    int64_t lastMs_ = 0;
    int64_t budget_ = 0;  // samples × 1000 that the passed time allows
    int64_t played_ = 0;
    std::deque<size_t> buffers_;  // samples left in each queued buffer
    std::vector<int16_t> written_;
};

}  // namespace dl
