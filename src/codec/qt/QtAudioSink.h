#pragma once
// The audio device through Qt Multimedia. The QAudioSink lives on a thread of its own with
// an event loop and pulls the queued buffers; each buffer that has been read out completely
// is reported as finished. The device is asked for a small buffer (kDeviceBufferMs), so what
// is queued with it is heard soon and dropped at once on close(); the played position is
// what the device reports as played, which is what comes out of the loudspeaker.

#include <atomic>
#include <memory>

#include "codec/AudioSink.h"

class QThread;
class QObject;
class QAudioSink;

namespace dl {

class PcmQueue;

class QtAudioSink : public AudioSink {
  public:
    // The buffer asked of the sound server: short enough for the sound to start and stop
    // with the picture, long enough to ride out a busy window thread.
    static constexpr int kDeviceBufferMs = 80;

    QtAudioSink();
    ~QtAudioSink() override;

    // False without an application object, without a default output device, or when the
    // device reports an error right after starting (no sound server).
    bool open(const AudioFormat& format, BufferDone onBufferDone) override;
    bool write(const int16_t* samples, size_t sampleCount) override;
    void close() override;
    // What the device reports as played (processed less its latency), never more than it
    // has taken from the queue. Asks the sink's thread, so it waits for that thread.
    int64_t playedSamples() const override;

  private:
    std::unique_ptr<QThread> thread_;
    QObject* context_ = nullptr;  // lives on thread_; owns the Qt objects below
    QAudioSink* sink_ = nullptr;
    PcmQueue* queue_ = nullptr;
    std::atomic<int64_t> consumedBytes_{0};  // written on the sink's thread, read anywhere
    std::atomic<int> channels_{1};
    std::atomic<int> samplesPerSecond_{8000};
};

// The sound server's own stream (PulseAudioSink: unlike Qt's sink it drops its queue on a
// seek without closing) when an application object exists, otherwise the null sink (opening
// then fails and playback goes on silently).
std::unique_ptr<AudioSink> makeSystemAudioSink();

// True when the system names a default audio output device (needs the application object).
bool systemAudioOutputAvailable();

}  // namespace dl
