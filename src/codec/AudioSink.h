#pragma once
// Where decoded sound goes: an audio output device fed buffer by buffer, like a wave-out
// device with its "buffer done" notification.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace dl {

// 16-bit linear PCM.
struct AudioFormat {
    int samplesPerSecond = 8000;
    int channels = 1;
    bool operator==(const AudioFormat&) const = default;
};

class AudioSink {
  public:
    // Called by the sink, on any thread, each time a written buffer has finished playing.
    using BufferDone = std::function<void()>;

    virtual ~AudioSink() = default;
    // Opens the device for the format; false when there is no device or it cannot be opened.
    virtual bool open(const AudioFormat& format, BufferDone onBufferDone) = 0;
    // Queues one buffer for playing (the sink copies it); false when the device refuses it.
    virtual bool write(const int16_t* samples, size_t sampleCount) = 0;
    // Stops at once and drops what is queued. No BufferDone call follows its return.
    virtual void close() = 0;
    // Drops what is queued and what the device holds, at once, and keeps the device open for
    // the next write; the played count starts again from 0. No BufferDone call for a buffer
    // written before follows its return. False when the device cannot (close and reopen it).
    virtual bool flush() { return false; }
    // Samples (per channel) played since open; -1 when the device cannot tell. Any thread.
    virtual int64_t playedSamples() const { return -1; }
};

// The sink of a machine without an audio device: opening always fails.
class NullAudioSink : public AudioSink {
  public:
    bool open(const AudioFormat&, BufferDone) override { return false; }
    bool write(const int16_t*, size_t) override { return false; }
    void close() override {}
};

}  // namespace dl
