/*
 * Finds the time-code clicks in decoded sound and reads the second each one marks. A click is a
 * rising crossing of the threshold. The following tone's pitch is measured by counting zero
 * crossings, and each 100 Hz step above the base pitch is one second modulo 10. secondNear then
 * turns that digit into the matching whole second nearest a hint.
 */
#include "samplecard/SoundTimeCode.h"

#include <cmath>

namespace dl::samplecard {

namespace {

constexpr int kSamplesPerSecond = 8000;
constexpr int kClickThreshold = 9000;  // the tone stays at 3000, A-law keeps the click at ~12000

// The pitch of the tone from 100 to 900 ms after a click, by its zero crossings.
int secondOfTone(const std::vector<int16_t>& samples, size_t click) {
    // The 8-sample margins keep the click's edges out of the window. The window runs from 808 to
    // 7192 samples after the click.
    const size_t from = click + kSamplesPerSecond / 10 + 8;
    const size_t to = click + kSamplesPerSecond * 9 / 10 - 8;
    // A tone cut off by the end of the samples counts as unheard (−1).
    if (to >= samples.size()) return -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    // Each period has two sign changes. For example, 700 Hz over 6384 samples gives about 1117
    // crossings, which reads as 700 Hz, so second 2.
    const double hz = crossings * double(kSamplesPerSecond) / (2.0 * double(to - from));
    const int second = int(std::lround((hz - timeCodePitchHz(0)) / 100.0));
    return second >= 0 && second <= 9 ? second : -1;
}

}  // namespace

int64_t TimeCodeClick::secondNear(int64_t nearMs) const {
    const int64_t nearSecond = (nearMs + 500) / 1000;
    // An unheard digit falls back to the hint rounded to the nearest second.
    if (secondModulo10 < 0) return nearSecond * 1000;
    // delta is the forward distance, 0..9, to the next second with that digit; more than 5 means
    // the earlier one is nearer. For example, near 12 400 ms, digit 7 gives 17 000 and digit 8
    // gives 8 000.
    int64_t delta = ((secondModulo10 - nearSecond % 10) % 10 + 10) % 10;
    if (delta > 5) delta -= 10;
    return (nearSecond + delta) * 1000;
}

std::vector<TimeCodeClick> findTimeCodeClicks(const std::vector<int16_t>& samples) {
    std::vector<TimeCodeClick> clicks;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < kClickThreshold) continue;
        // Only the first sample of a rising edge starts a click.
        if (i > 0 && samples[i - 1] >= kClickThreshold) continue;
        clicks.push_back({i, secondOfTone(samples, i)});
        // Skips the rest of the click; with the loop's own ++i, the search resumes 9 samples after
        // the click began.
        i += kTimeCodeClickSamples;
    }
    return clicks;
}

}  // namespace dl::samplecard
