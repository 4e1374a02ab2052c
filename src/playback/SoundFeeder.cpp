/*
 * Turns an audio track's A-law blocks into one-second, 8000-sample 16-bit PCM buffers that the
 * wave output pulls on its feeder thread. start() builds a time-sorted list of usable blocks and
 * opens the device with nextSecond as the callback. Each call picks the recording time the buffer
 * starts at (bufferStartMs), renders the blocks that overlap that second into pcm_, and appends
 * that start to bufferStartsMs_ under mutex_. playingRecordingMs() uses that list to turn the
 * device's played-sample count back into recording time. handed_ and lastStartMs_ belong to the
 * feeder thread and are reset by start().
 */
#include "playback/SoundFeeder.h"

#include <algorithm>
#include <cstdlib>

#include "codec/G711Decoder.h"

namespace dl {

namespace {

// One second of 16-bit samples: 8000 × 2 = 16000 bytes.
constexpr size_t kBufferBytes = SoundFeeder::kSamplesPerSecond * sizeof(int16_t);
// 8 samples per millisecond, so one A-law byte (one sample) lasts 1/8 ms.
constexpr int64_t kSamplesPerMs = SoundFeeder::kSamplesPerSecond / 1000;
// Bytes before a block's audio in its record: FF D8 and the 16-byte time stamp.
constexpr uint32_t kBlockHeaderBytes = 18;

}  // namespace

SoundFeeder::SoundFeeder(std::unique_ptr<AudioSink> sink) : waveOut_(std::move(sink)) {}

SoundFeeder::~SoundFeeder() {
    waveOut_.Close();
}

bool SoundFeeder::start(const CAudioTrack& track, ClockReading clock) {
    // Stopping first drops what the device still holds before the block list and paths are rebuilt
    // for the new track.
    stop();
    blocks_.clear();
    dataPaths_.clear();
    for (int f = 0; f < track.fileCount(); ++f) {
        const CInfoAdxFile& file = track.file(f);
        dataPaths_.push_back(file.GetDataPath());
        for (int b = 0; b < file.frameCount(); ++b) {
            const FRAMEINFOAUDIO& block = file.frames()[size_t(b)];
            // Empty blocks and blocks longer than CAudioTrack::kBlockBytes are left out, so they
            // stay silent.
            if (block.size == 0 || block.size > CAudioTrack::kBlockBytes) continue;
            // Block::file indexes dataPaths_, which gets exactly one entry per file in the same
            // order; the span skips the 18-byte block header.
            blocks_.push_back(
                {track.blockMs(f, b), f, {block.offset + kBlockHeaderBytes, block.size}});
        }
    }
    // render's lower_bound needs the list ordered by time; the stable sort keeps blocks with equal
    // times in file order.
    std::stable_sort(blocks_.begin(), blocks_.end(),
                     [](const Block& a, const Block& b) { return a.timeMs < b.timeMs; });
    clock_ = std::move(clock);
    // With handed_ at 0 the first buffer is placed purely by the clock.
    handed_ = 0;
    {
        std::lock_guard lock(mutex_);
        bufferStartsMs_.clear();
    }
    // From here the device fetches every buffer by calling nextSecond.
    return waveOut_.Open([this] { return nextSecond(); }, 1.0, kSamplesPerSecond, kBufferBytes, 1);
}

void SoundFeeder::stop() {
    waveOut_.Stop();
    std::lock_guard lock(mutex_);
    bufferStartsMs_.clear();
}

AudioChunk SoundFeeder::nextSecond() {
    // The start must be known before rendering and before it is recorded, because
    // playingRecordingMs reads entry n as the start of the n-th buffer handed over.
    const int64_t startMs = bufferStartMs();
    render(startMs);
    {
        std::lock_guard lock(mutex_);
        bufferStartsMs_.push_back(startMs);
    }
    ++handed_;
    lastStartMs_ = startMs;
    AudioChunk chunk;
    // The chunk points at pcm_ itself, which the next call renders over.
    chunk.samples = pcm_.data();
    chunk.format = WaveFormat{kSamplesPerSecond, kBufferBytes, 1};
    return chunk;
}

// Where the buffer about to be handed over starts in the recording: when the device will
// begin playing it, by the clock, unless that is within the drift of where the previous
// buffer ended.
int64_t SoundFeeder::bufferStartMs() {
    // A negative count means the device cannot say how much it has played.
    const int64_t played = waveOut_.playedSamples();
    const int64_t now = clock_ ? clock_() : 0;
    // Example: 3 buffers handed (24000 samples) and 20000 played leaves 4000 samples, i.e. 500 ms,
    // queued ahead of the new buffer, so byClock = now + 500.
    const int64_t queuedSamples = handed_ * kSamplesPerSecond - std::max<int64_t>(played, 0);
    const int64_t byClock =
        played >= 0 || handed_ == 0 ? now + queuedSamples / kSamplesPerMs : lastStartMs_ + 1000;
    if (handed_ == 0) return byClock;
    const int64_t continued = lastStartMs_ + 1000;
    // Example: the previous buffer started at 5000. A clock placement of 6030 is within 40 ms of
    // 6000, so the buffer continues at 6000. A placement of 7200 (a jump) starts the buffer at
    // 7200.
    return std::llabs(byClock - continued) > kDriftMs ? byClock : continued;
}

void SoundFeeder::render(int64_t startMs) {
    // Starting from silence leaves any gap, and any unreadable block, silent.
    std::fill(pcm_.begin(), pcm_.end(), int16_t(0));
    const int64_t endMs = startMs + 1000;
    // The first block that may still sound at startMs (a block lasts at most 100 ms).
    auto block = std::lower_bound(blocks_.begin(), blocks_.end(), startMs - 100,
                                  [](const Block& b, int64_t ms) { return b.timeMs < ms; });
    // Only blocks that start before the buffer's end can contribute.
    for (; block != blocks_.end() && block->timeMs < endMs; ++block) {
        // If the block cannot be read it is skipped, and its stretch stays silent.
        const uint8_t* alaw = reader_.read(dataPaths_[size_t(block->file)], block->audio);
        if (!alaw) continue;
        for (uint32_t i = 0; i < block->audio.size; ++i) {
            // Example: a block stamped 250 ms after startMs lands at sample 2000 onward. Samples
            // before 0 (a block that began in the previous buffer) and at 8000 or beyond are
            // dropped.
            const int64_t at = (block->timeMs - startMs) * kSamplesPerMs + i;
            if (at >= 0 && at < kSamplesPerSecond)
                pcm_[size_t(at)] = G711Decoder::sampleOf(alaw[i]);
        }
    }
}

std::optional<int64_t> SoundFeeder::playingRecordingMs() const {
    // Nothing is reported while the device is idle or cannot count what it has played.
    if (!waveOut_.isPlaying()) return std::nullopt;
    const int64_t played = waveOut_.playedSamples();
    if (played < 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    const size_t buffer = size_t(played / kSamplesPerSecond);
    // The played count can point past the recorded starts, for example after stop() has cleared
    // them; this yields none.
    if (buffer >= bufferStartsMs_.size()) return std::nullopt;
    // Example: 12400 samples played means buffer 1, 4400 samples in, which is 550 ms, so the
    // result is bufferStartsMs_[1] + 550.
    return bufferStartsMs_[buffer] + (played % kSamplesPerSecond) / kSamplesPerMs;
}

}  // namespace dl
