#pragma once
// The time code of the sample card's time-coded sound, and where it is found again in the
// sound a player handed to its device: a click at every whole second of play time, then
// from 100 to 900 ms a tone whose pitch tells the second modulo 10.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dl::samplecard {

inline constexpr int kTimeCodeClickSamples = 8;
inline constexpr double kTimeCodeClickLevel = 12000.0;
inline constexpr double timeCodePitchHz(int secondModulo10) {
    return 500.0 + 100.0 * secondModulo10;
}

struct TimeCodeClick {
    size_t sample = 0;       // where the click starts in the samples (8000 per second)
    int secondModulo10 = 0;  // the second it marks, from the tone after it (-1: unheard)
    // The whole second (play milliseconds) it marks that lies nearest to nearMs.
    int64_t secondNear(int64_t nearMs) const;
};

// The clicks in 16-bit samples at 8000 per second, with the second each one marks.
std::vector<TimeCodeClick> findTimeCodeClicks(const std::vector<int16_t>& samples);

}  // namespace dl::samplecard
