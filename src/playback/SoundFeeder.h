#pragma once
// The sound of the current drive, fed to the wave output in step with the play clock.
// Each one-second buffer holds the recording's sound for exactly the stretch of play time
// during which the device will play it: the buffer's start is taken from the clock and
// from how much the device has played, and continues the previous buffer unless the two
// drift apart (a jump of the clock). Blocks are placed at their own time stamps; where the
// recording has no sound the buffer is silent.
//
//   SoundFeeder sound(makeSystemAudioSink());
//   sound.start(drive.audio(), [&] { return clockNowMs(); });   // Play at normal speed
//   sound.playingRecordingMs();                                  // what is heard now
//   sound.stop();
//
// Threads: start/stop/setVolume on the session's thread; the wave output's feeder thread
// renders buffers. The block list is written by start() before the feeder runs and only
// read by it afterwards; the buffers' start times are guarded by mutex_.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codec/CAudioWaveOut.h"
#include "formats/CAudioTrack.h"
#include "playback/FrameRecordReader.h"

namespace dl {

class SoundFeeder {
  public:
    static constexpr int kSamplesPerSecond = 8000;
    // A buffer that would start further than this from where the clock says is re-placed.
    static constexpr int64_t kDriftMs = 40;

    // The play clock's time now (play milliseconds); called on the feeder thread.
    using ClockReading = std::function<int64_t()>;

    explicit SoundFeeder(std::unique_ptr<AudioSink> sink);
    ~SoundFeeder();

    // Plays the track's sound from the clock's time on; false when no device plays. The
    // device stays open from one start to the next (a pause, a seek, another drive): what it
    // still holds is dropped, not played.
    bool start(const CAudioTrack& track, ClockReading clock);
    // Silent at once; the device stays open until the feeder goes.
    void stop();
    void setVolume(double level) { waveOut_.setVolume(level); }
    bool playing() const { return waveOut_.isPlaying(); }
    // The recording time of the sound the device is playing now; none while silent.
    std::optional<int64_t> playingRecordingMs() const;

  private:
    struct Block {
        int64_t timeMs = 0;
        int file = 0;
        RecordSpan audio;  // the block's A-law bytes in its data file
    };
    AudioChunk nextSecond();
    int64_t bufferStartMs();
    void render(int64_t startMs);

    CAudioWaveOut waveOut_;
    ClockReading clock_;
    std::vector<Block> blocks_;  // by time
    std::vector<std::string> dataPaths_;
    // Feeder thread (and start(), before it runs).
    FrameRecordReader reader_;
    std::vector<int16_t> pcm_ = std::vector<int16_t>(kSamplesPerSecond);
    int64_t handed_ = 0;
    int64_t lastStartMs_ = 0;

    mutable std::mutex mutex_;
    std::vector<int64_t> bufferStartsMs_;  // recording time of each buffer handed over
};

}  // namespace dl
