/*
 * Plays the audio bytes of a file through a CAudioWaveOut that pulls them from nextSecond on its
 * feeder thread. Play stops any playback, checks the first two bytes, keeps the block payload in
 * alaw_ and opens the output; Stop and the destructor close the output before anything else.
 */
#include "codec/CG711FilePlay.h"

#include <algorithm>

#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

CG711FilePlay::CG711FilePlay(std::unique_ptr<AudioSink> sink) : waveOut_(std::move(sink)) {}

CG711FilePlay::~CG711FilePlay() {
    waveOut_.Close();
}

bool CG711FilePlay::Play(const std::string& path) {
    // Closing first means the feeder thread no longer reads alaw_ or position_ while they are
    // replaced below.
    Stop();
    const std::optional<std::string> file = readFileBytes(path);
    if (!file || file->size() < 2 || static_cast<uint8_t>((*file)[0]) != 0xFF ||
        static_cast<uint8_t>((*file)[1]) != 0xD8)
        return false;
    alaw_ = alawPayloadOfBlocks(*file);
    position_ = 0;
    return waveOut_.Open([this] { return nextSecond(); }, 1.0, kSamplesPerSecond, kBufferBytes, 1);
}

// Runs on the feeder thread: the next second of the file, the last one padded with silence.
AudioChunk CG711FilePlay::nextSecond() {
    AudioChunk chunk;
    chunk.format = {kSamplesPerSecond, kBufferBytes, 1};
    // An empty payload ends playback on the first call.
    if (position_ >= alaw_.size()) {
        chunk.end = true;
        return chunk;
    }
    // Only the last block can be short; its missing bytes keep the fill value below.
    const size_t count = std::min(G711Decoder::kBlockSamples, alaw_.size() - position_);
    std::vector<uint8_t> second(G711Decoder::kBlockSamples, 0xD5);  // A-law for +8: silence
    std::copy_n(alaw_.begin() + position_, count, second.begin());
    position_ += count;
    chunk.samples = decoder_.Decode(second.data(), second.size());
    return chunk;
}

void CG711FilePlay::Stop() {
    // The output is closed before alaw_ is cleared, so the feeder never reads a freed buffer.
    waveOut_.Close();
    alaw_.clear();
    position_ = 0;
    DL_TRACE("G711 File Play STOP.");
}

}  // namespace dl
