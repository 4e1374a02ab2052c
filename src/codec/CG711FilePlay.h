#pragma once
// Plays an audio data file or memo sound straight from disk (A-law, 8000 samples per
// second, mono), one second per buffer, for the file list's preview and the memo view.

#include <memory>
#include <string>
#include <vector>

#include "codec/CAudioWaveOut.h"
#include "codec/G711Decoder.h"

namespace dl {

class CG711FilePlay {
  public:
    static constexpr int kSamplesPerSecond = 8000;
    static constexpr size_t kBufferBytes = 16000;

    explicit CG711FilePlay(std::unique_ptr<AudioSink> sink);
    ~CG711FilePlay();

    // Stops any playback, then plays the file when it begins with FF D8; false when it does
    // not, cannot be read, or no device could be opened.
    bool Play(const std::string& path);
    void Stop();
    bool isPlaying() const { return waveOut_.isPlaying(); }

  private:
    AudioChunk nextSecond();

    CAudioWaveOut waveOut_;
    G711Decoder decoder_;
    std::vector<uint8_t> alaw_;  // the file's audio bytes; read by the feeder thread
    size_t position_ = 0;        // next byte to play; feeder thread only while playing
};

}  // namespace dl
