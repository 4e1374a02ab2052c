#pragma once
// RIFF WAVE files of 16-bit PCM.

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// The bytes of a WAV file holding the samples (interleaved when channels > 1).
std::string makeWaveFile(const std::vector<int16_t>& samples, int samplesPerSecond, int channels);

}  // namespace dl
