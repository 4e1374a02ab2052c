/*
 * Plays audio through an AudioSink using two buffers that alternate. Open primes both buffers from
 * the provider and starts a feeder thread. Each BufferDone from the sink raises buffersDone_ under
 * mutex_, and the feeder answers each one by refilling the buffer that has just finished and
 * writing it again. When the provider reports another format, the device is reopened and primed
 * again. Close, Stop and a new Open always join the feeder first, so sink_, the buffers and
 * refillIndex_ are only ever used by one thread at a time.
 */
#include "codec/CAudioWaveOut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ProcessUsage.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// A provider that keeps changing its format must not keep the device reopening for ever.
constexpr int kMaxReopensWhilePriming = 3;

}  // namespace

// A null sink becomes a NullAudioSink, so sink_ is never null and Open simply fails on a machine
// without a device.
CAudioWaveOut::CAudioWaveOut(std::unique_ptr<AudioSink> sink)
    : sink_(sink ? std::move(sink) : std::make_unique<NullAudioSink>()) {}

CAudioWaveOut::~CAudioWaveOut() {
    // Joins the feeder before the members go away; destroying a thread that can still be joined
    // would end the program.
    Close();
}

bool CAudioWaveOut::Open(AudioProvider provider, double speed, double samplesPerSecond,
                         size_t bufferBytes, int channels) {
    // Any earlier feeder must be gone before sink_, provider_ or the buffers are touched.
    stopFeeder();
    if (!provider || bufferBytes < 2 || channels <= 0 || samplesPerSecond < 1) {
        Close();
        return false;
    }
    provider_ = std::move(provider);
    {
        std::lock_guard lock(mutex_);
        speed_ = speed;
    }
    // The rate is rounded to whole samples per second, so 7999.6 gives 8000.
    const WaveFormat format{static_cast<int>(std::lround(samplesPerSecond)), bufferBytes, channels};
    if (!openAndPrime(format)) {
        Close();
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // These are set only after priming succeeds, so isPlaying stays false on every failure
        // path.
        stopped_ = false;
        feeding_ = true;
    }
    feeder_ = std::thread([this] { feed(); });
    return true;
}

// A device already open for the same rate and channels is emptied and kept; otherwise it is
// opened afresh.
bool CAudioWaveOut::openDevice(const WaveFormat& format) {
    const WaveFormat open = this->format();
    const bool sameDevice = deviceOpen_ && format.samplesPerSecond == open.samplesPerSecond &&
                            format.channels == open.channels;
    // flush is tried only when rate and channels match; if the sink cannot flush, the device is
    // closed and reopened.
    const bool kept = sameDevice && sink_->flush();
    if (!kept) {
        sink_->close();
        deviceOpen_ = false;
    }
    {
        std::lock_guard lock(mutex_);
        format_ = format;
        // Both flush and close promise that no BufferDone follows their return, so clearing the
        // count here drops only stale notifications.
        buffersDone_ = 0;
    }
    for (auto& buffer : buffers_)
        buffer.assign(format.bufferBytes / 2, 0);
    if (kept) return true;
    deviceOpen_ = sink_->open({format.samplesPerSecond, format.channels}, [this] { bufferDone(); });
    return deviceOpen_;
}

// Opens the device and writes both buffers; a format change met while priming reopens.
bool CAudioWaveOut::openAndPrime(WaveFormat format) {
    // This allows at most four opens in all: the first one plus three reopens for format changes.
    for (int attempt = 0; attempt <= kMaxReopensWhilePriming; ++attempt) {
        if (!openDevice(format)) return false;
        bool changed = false;
        for (int i = 0; i < 2 && !changed; ++i) {
            const FillResult result = fill(buffers_[i], format);
            if (result == FillResult::FormatChanged) changed = true;
            // An end on the first buffer means nothing was written, so it fails; an end on the
            // second still plays the one buffer already written.
            if (result == FillResult::End) return i > 0;
            if (result == FillResult::Filled && !writeBuffer(buffers_[i])) return false;
        }
        if (!changed) {
            // The feeder flips this before each refill, so its first refill targets buffer 0,
            // which was written first and finishes first.
            refillIndex_ = 1;
            return true;
        }
    }
    return false;
}

CAudioWaveOut::FillResult CAudioWaveOut::fill(std::vector<int16_t>& buffer, WaveFormat& wanted) {
    const AudioChunk chunk = provider_();
    if (chunk.end) return FillResult::End;
    if (!(chunk.format == format())) {
        // The buffer is left untouched; the caller reopens the device with the new format.
        wanted = chunk.format;
        return FillResult::FormatChanged;
    }
    if (chunk.samples)
        std::memcpy(buffer.data(), chunk.samples, buffer.size() * sizeof(int16_t));
    else
        std::fill(buffer.begin(), buffer.end(), 0);
    const double level = volume_.load();
    if (level < 1.0)
        for (int16_t& sample : buffer)
            sample = static_cast<int16_t>(std::lround(sample * level));
    return FillResult::Filled;
}

void CAudioWaveOut::setVolume(double level) {
    // Values out of range are clamped, so 1.5 gives 1.0 and -0.2 gives 0.0.
    volume_ = std::clamp(level, 0.0, 1.0);
}

bool CAudioWaveOut::writeBuffer(const std::vector<int16_t>& buffer) {
    return sink_->write(buffer.data(), buffer.size());
}

void CAudioWaveOut::bufferDone() {
    {
        std::lock_guard lock(mutex_);
        ++buffersDone_;
    }
    // This runs on the sink's thread; it only counts and wakes, and leaves all refilling to the
    // feeder.
    wake_.notify_one();
}

void CAudioWaveOut::feed() {
    nameThisThread("sound feeder");
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopped_ || buffersDone_ > 0; });
            if (stopped_) return;
            // Each finished buffer is refilled exactly once.
            --buffersDone_;
        }
        refillIndex_ ^= 1;
        std::vector<int16_t>& buffer = buffers_[refillIndex_];
        WaveFormat wanted;
        const FillResult result = fill(buffer, wanted);
        bool goOn = false;
        if (result == FillResult::Filled) goOn = writeBuffer(buffer);
        if (result == FillResult::FormatChanged) {
            DL_TRACE("wave out reopened: %d Hz, %zu bytes, %d channels", wanted.samplesPerSecond,
                     wanted.bufferBytes, wanted.channels);
            // The provider's new format gets the same checks that Open applies before the device
            // is reopened from this thread.
            goOn = wanted.bufferBytes >= 2 && wanted.channels > 0 && openAndPrime(wanted);
        }
        if (!goOn) {
            std::lock_guard lock(mutex_);
            // After the provider's end or a refused write the thread exits by itself, so isPlaying
            // turns false while stopped_ stays false until stopFeeder.
            feeding_ = false;
            return;
        }
    }
}

void CAudioWaveOut::stopFeeder() {
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the lock before the notify, so the wait predicate sees it and a
        // feeder that is waiting cannot miss the wake.
        stopped_ = true;
        feeding_ = false;
    }
    wake_.notify_one();
    if (feeder_.joinable()) feeder_.join();
}

void CAudioWaveOut::Stop() {
    stopFeeder();
    if (deviceOpen_ && !sink_->flush()) Close();
    std::lock_guard lock(mutex_);
    // Cleared after the flush, because BufferDone calls can arrive up to the moment flush returns.
    buffersDone_ = 0;
}

void CAudioWaveOut::Close() {
    stopFeeder();
    sink_->close();
    deviceOpen_ = false;
    for (auto& buffer : buffers_)
        buffer = {};
    std::lock_guard lock(mutex_);
    format_ = WaveFormat{};
    buffersDone_ = 0;
}

bool CAudioWaveOut::isPlaying() const {
    std::lock_guard lock(mutex_);
    return !stopped_ && feeding_;
}

WaveFormat CAudioWaveOut::format() const {
    std::lock_guard lock(mutex_);
    return format_;
}

double CAudioWaveOut::speed() const {
    std::lock_guard lock(mutex_);
    return speed_;
}

}  // namespace dl
