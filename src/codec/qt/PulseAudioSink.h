#pragma once
// The audio device through the sound server's own client library (PulseAudio, or
// PipeWire's PulseAudio server). One stream stays open from open() to close(): a seek or a
// pause drops what is queued with flush(), so the stream is not set up again each time and
// no old sound is heard after it. The server is asked for a small buffer (kDeviceBufferMs);
// the played position is the stream's own playback time, which is what the loudspeaker
// plays.
//
// Threads: the client library runs its own event loop thread; every call here takes that
// loop's lock, and the buffer-done notification runs on the loop's thread with it held.

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "codec/AudioSink.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

namespace dl {

class PulseAudioSink : public AudioSink {
  public:
    // What the server is asked to hold: short enough for the sound to start and stop with
    // the picture, long enough to ride out a busy machine.
    static constexpr int kDeviceBufferMs = 80;
    // How much must be queued before the stream starts (again) after a flush.
    static constexpr int kStartBufferMs = 20;

    PulseAudioSink() = default;
    ~PulseAudioSink() override;
    PulseAudioSink(const PulseAudioSink&) = delete;
    PulseAudioSink& operator=(const PulseAudioSink&) = delete;

    // False when no sound server answers or it refuses the stream.
    bool open(const AudioFormat& format, BufferDone onBufferDone) override;
    bool write(const int16_t* samples, size_t sampleCount) override;
    void close() override;
    bool flush() override;
    int64_t playedSamples() const override;
    // The server's number of the open stream (a sink input), -1 when closed.
    int64_t streamIndex() const;

  private:
    static void signalLoop(void* loop);
    bool connectContext();
    bool connectStream(const AudioFormat& format);
    bool waitFor(pa_operation* operation);
    void feedServer(size_t writableBytes);
    int64_t serverWriteIndexBytes();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // Under the loop's lock.
    BufferDone done_;
    std::deque<std::vector<int16_t>> queued_;
    size_t frontOffset_ = 0;                 // samples of the front buffer already sent
    int64_t sentBytes_ = 0;                  // handed to the server since the last flush
    int64_t flushedAtBytes_ = 0;             // the stream's write index at the last flush
    mutable int64_t lastPlayedSamples_ = 0;  // keeps the position from going back
    size_t bytesPerFrame_ = 2;
    int samplesPerSecond_ = 8000;
};

}  // namespace dl
