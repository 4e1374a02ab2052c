/*
 * Plays 16-bit sound through PulseAudio's threaded event loop. open starts the loop thread and,
 * under its lock, connects a context and a playback stream, waiting on state callbacks that only
 * wake it. write queues a copy of each buffer; feedServer, called from write and from the stream's
 * write callback, hands the server as many whole frames as it takes and reports each buffer sent
 * whole. flush empties both queues and records the server's write index, which playedSamples
 * subtracts from the stream's playback time. close tears down stream and context under the lock
 * before stopping the loop.
 */
#include "codec/qt/PulseAudioSink.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace dl {

namespace {

// Holds the event loop's lock for a scope.
class LoopLock {
  public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    // Not copyable, so each lock is released exactly once.
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

// Completion callback for the flush and timing requests: wakes the thread waiting in waitFor.
void signalOperationDone(pa_stream*, int, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

PulseAudioSink::~PulseAudioSink() {
    close();
}

void PulseAudioSink::signalLoop(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

bool PulseAudioSink::open(const AudioFormat& format, BufferDone onBufferDone) {
    // Reopening starts from nothing: any earlier loop, stream and queue are dropped first.
    close();
    if (format.samplesPerSecond <= 0 || format.channels <= 0) return false;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    // If the thread cannot start, the loop is freed and cleared here, so a later close() has
    // nothing to do.
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return false;
    }
    bool ready = false;
    {
        LoopLock lock(loop_);
        // Reset under the lock, because once the stream connects, the loop thread may call
        // feedServer and done_.
        done_ = std::move(onBufferDone);
        queued_.clear();
        frontOffset_ = 0;
        sentBytes_ = 0;
        flushedAtBytes_ = 0;
        lastPlayedSamples_ = 0;
        ready = connectContext() && connectStream(format);
    }
    // Called after the lock is released: close() takes the lock itself and then stops the loop
    // thread, which must not be stopped with its lock held.
    if (!ready) close();
    return ready;
}

// Under the loop's lock.
bool PulseAudioSink::connectContext() {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Drivlook");
    if (!context_) return false;
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { signalLoop(loop); }, loop_);
    // Without autospawn, no running server means the connection fails and open() returns false.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(state)) return false;
        // Releases the lock while waiting, so the loop thread can run the state callback.
        pa_threaded_mainloop_wait(loop_);
    }
}

// Under the loop's lock.
bool PulseAudioSink::connectStream(const AudioFormat& format) {
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, uint32_t(format.samplesPerSecond),
                                      uint8_t(format.channels)};
    if (!pa_sample_spec_valid(&sampleFormat)) return false;
    samplesPerSecond_ = format.samplesPerSecond;
    // Two bytes per channel, so 4 in stereo; feedServer writes whole frames of this size only.
    bytesPerFrame_ = pa_frame_size(&sampleFormat);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "video");
    stream_ =
        pa_stream_new_with_proplist(context_, "Drivlook sound", &sampleFormat, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream_) return false;
    pa_stream_set_state_callback(
        stream_, [](pa_stream*, void* loop) { signalLoop(loop); }, loop_);
    pa_stream_set_write_callback(
        stream_,
        [](pa_stream*, size_t bytes, void* self) {
            // Runs on the loop thread, lock held, whenever the server can take more data.
            static_cast<PulseAudioSink*>(self)->feedServer(bytes);
        },
        this);
    pa_buffer_attr buffer;
    // uint32_t(-1) leaves maxlength, minreq and fragsize to the server.
    buffer.maxlength = uint32_t(-1);
    // At 48000 samples per second in stereo, tlength is 15360 bytes and prebuf 3840, the amount
    // needed before playback starts or restarts after a flush.
    buffer.tlength = uint32_t(pa_usec_to_bytes(kDeviceBufferMs * 1000, &sampleFormat));
    buffer.prebuf = uint32_t(pa_usec_to_bytes(kStartBufferMs * 1000, &sampleFormat));
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    // Interpolated, self-updating timing lets playedSamples read the stream time without a request
    // each call; latency adjustment fits the device buffer to tlength.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        return false;
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state)) return false;
        pa_threaded_mainloop_wait(loop_);
    }
}

bool PulseAudioSink::write(const int16_t* samples, size_t sampleCount) {
    if (!loop_) return false;
    LoopLock lock(loop_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    // Copies the samples, so the caller may reuse its buffer at once; only what the server says it
    // can take is sent now.
    queued_.emplace_back(samples, samples + sampleCount);
    feedServer(pa_stream_writable_size(stream_));
    return true;
}

// Under the loop's lock: hands the server what it asks for, from the queued buffers, and
// tells of each buffer sent whole.
void PulseAudioSink::feedServer(size_t writableBytes) {
    if (!stream_) return;
    // Whole frames only: with 4-byte frames, 4099 writable bytes give 4096.
    size_t room = writableBytes / bytesPerFrame_ * bytesPerFrame_;
    int finished = 0;
    while (room > 0 && !queued_.empty()) {
        const std::vector<int16_t>& front = queued_.front();
        // At most the rest of the front buffer; a partial write leaves frontOffset_ inside it for
        // the next call.
        const size_t bytes = std::min(room, (front.size() - frontOffset_) * sizeof(int16_t));
        // With no free callback the client library copies the bytes, so the front buffer may be
        // dropped right after.
        if (pa_stream_write(stream_, front.data() + frontOffset_, bytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0)
            break;
        sentBytes_ += int64_t(bytes);
        room -= bytes;
        frontOffset_ += bytes / sizeof(int16_t);
        if (frontOffset_ == front.size()) {
            queued_.pop_front();
            frontOffset_ = 0;
            ++finished;
        }
    }
    // Reported after the loop, once the queue is up to date; an empty done_ means nobody is told.
    for (int i = 0; i < finished && done_; ++i)
        done_();
}

// Under the loop's lock: waits until the server has answered the request.
bool PulseAudioSink::waitFor(pa_operation* operation) {
    // A null operation means the request was not sent; there is nothing to wait for.
    if (!operation) return false;
    // Each wait drops the lock until a signal arrives; the state is checked again after every
    // wake.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(operation);
    return true;
}

// Under the loop's lock: where the next byte written will land in the stream, as the server
// has just said.
int64_t PulseAudioSink::serverWriteIndexBytes() {
    waitFor(pa_stream_update_timing_info(stream_, signalOperationDone, loop_));
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    // With no usable index from the server, falls back to the bytes sent since the last flush.
    if (!timing || timing->write_index_corrupt) return sentBytes_;
    return timing->write_index;
}

bool PulseAudioSink::flush() {
    if (!loop_) return false;
    LoopLock lock(loop_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    queued_.clear();
    frontOffset_ = 0;
    // The local queue goes first, then the server's buffer, so nothing queued before the flush is
    // sent after it.
    if (!waitFor(pa_stream_flush(stream_, signalOperationDone, loop_))) return false;
    // The server drops what it held: its write index comes back to what it has played out.
    flushedAtBytes_ = serverWriteIndexBytes();
    // Counts restart here, so playedSamples measures from this flush.
    sentBytes_ = 0;
    lastPlayedSamples_ = 0;
    return true;
}

int64_t PulseAudioSink::playedSamples() const {
    if (!loop_) return -1;
    LoopLock lock(loop_);
    if (!stream_) return -1;
    pa_usec_t usec = 0;
    // Without a current time, the last position reported is repeated.
    if (pa_stream_get_time(stream_, &usec) < 0) return lastPlayedSamples_;
    const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(stream_);
    // At 48000 in stereo a stream time of 1 s is 192000 bytes; with the flush at 96000 and 150000
    // bytes sent since, 96000 bytes have played, 24000 samples per channel.
    const int64_t playedBytes = std::clamp<int64_t>(
        int64_t(pa_usec_to_bytes(usec, sampleFormat)) - flushedAtBytes_, 0, sentBytes_);
    // Kept from going back when the interpolated time dips.
    lastPlayedSamples_ = std::max(lastPlayedSamples_, playedBytes / int64_t(bytesPerFrame_));
    return lastPlayedSamples_;
}

int64_t PulseAudioSink::streamIndex() const {
    if (!loop_) return -1;
    LoopLock lock(loop_);
    if (!stream_) return -1;
    const uint32_t index = pa_stream_get_index(stream_);
    return index == PA_INVALID_INDEX ? -1 : int64_t(index);
}

void PulseAudioSink::close() {
    if (!loop_) return;
    {
        LoopLock lock(loop_);
        if (stream_) {
            // Callbacks are cleared first, so the loop thread cannot call into this object while
            // the stream is torn down.
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        queued_.clear();
        // Buffers still queued are dropped without being reported done.
        done_ = nullptr;
    }
    // Stopped only after the lock is released, then freed.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

}  // namespace dl
