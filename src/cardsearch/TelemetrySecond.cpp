/*
 * Builds and merges per-second summaries of telemetry. summaryOf turns one sample into a summary;
 * add and merge fold further samples, or another file's summary of the same second, into it. They
 * keep the strongest acceleration on each axis and the top speed, with ties going to the earlier
 * millisecond, the earliest moment each signal was on and each fix was missing, and the first fix.
 * summariseSeconds sorts one file's samples and groups them with secondOf. mergeSeconds combines
 * many files' lists through one slot per second of the covered range, or by sorting when that
 * range is far wider than the count.
 */
#include "cardsearch/TelemetrySecond.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace dl {
namespace {

// Tenths of km/h, rounded and capped at 65535; zero, negative and NaN speeds give 0 because the
// negated comparison is true for NaN. For example 72.36 km/h gives 724.
uint16_t deciKmhOf(float speedKmh) {
    if (!(speedKmh > 0)) return 0;
    return uint16_t(std::min(std::lround(double(speedKmh) * 10), 65535L));
}

// Keeps the value of larger magnitude (the earlier one on a tie).
void keepStronger(int16_t& value, uint16_t& atMs, int16_t candidate, uint16_t candidateAtMs) {
    int strength = std::abs(int(value)), candidateStrength = std::abs(int(candidate));
    if (candidateStrength > strength || (candidateStrength == strength && candidateAtMs < atMs)) {
        value = candidate;
        atMs = candidateAtMs;
    }
}

// The same rule for speed: a higher value wins, and an equal value from an earlier millisecond
// moves the moment back.
void keepFaster(uint16_t& deciKmh, uint16_t& atMs, uint16_t candidate, uint16_t candidateAtMs) {
    if (candidate > deciKmh || (candidate == deciKmh && candidateAtMs < atMs)) {
        deciKmh = candidate;
        atMs = candidateAtMs;
    }
}

// A fresh summary of one sample.
TelemetrySecond summaryOf(const TelemetrySample& sample) {
    TelemetrySecond summary;
    summary.second = secondOf(sample.timeMs);
    // The millisecond within the second stays 0..999 also before 1970, because secondOf rounds
    // down: -1500 ms is second -2 at millisecond 500.
    uint16_t atMs = uint16_t(sample.timeMs - summary.second * 1000);
    summary.accelXMilliG = sample.accelXMilliG;
    summary.accelXAtMs = atMs;
    summary.accelYMilliG = sample.accelYMilliG;
    summary.accelYAtMs = atMs;
    if (sample.hasSpeed) {
        summary.flags |= TelemetrySecond::kHasSpeed;
        summary.speedDeciKmh = deciKmhOf(sample.speedKmh);
        summary.speedAtMs = atMs;
    }
    if (sample.hasSignals) {
        summary.flags |= TelemetrySecond::kHasSignals;
        // Only the low four bits of the sample's signals are kept.
        summary.signalBits = sample.signalBits & 0x0F;
        for (int bit = 0; bit < kCarSignalCount; ++bit)
            if (summary.signalBits & (1 << bit)) summary.signalOnAtMs[size_t(bit)] = atMs;
    }
    if (sample.gpsFix) {
        summary.flags |= TelemetrySecond::kHasFix;
        summary.latitude = float(sample.latitude);
        summary.longitude = float(sample.longitude);
    } else {
        // A sample without a fix marks the second with kHasNoFix and its moment, so after merging
        // a second can carry both kHasFix and kHasNoFix.
        summary.flags |= TelemetrySecond::kHasNoFix;
        summary.noFixAtMs = atMs;
    }
    return summary;
}

// Slack in the limit on dense slots, so that small lists always use slots: 1000 summaries allow a
// range of up to 4000 + 1048576 seconds.
constexpr uint64_t kDenseSeconds = 1 << 20;

std::vector<TelemetrySecond> mergeBySorting(
    const std::vector<std::span<const TelemetrySecond>>& lists, size_t total) {
    std::vector<TelemetrySecond> all;
    all.reserve(total);
    for (std::span<const TelemetrySecond> list : lists)
        all.insert(all.end(), list.begin(), list.end());
    // A stable sort keeps the lists' order within each second, and that order decides which first
    // fix merge keeps.
    std::stable_sort(
        all.begin(), all.end(),
        [](const TelemetrySecond& a, const TelemetrySecond& b) { return a.second < b.second; });
    std::vector<TelemetrySecond> merged;
    for (const TelemetrySecond& summary : all) {
        if (!merged.empty() && merged.back().second == summary.second)
            merged.back().merge(summary);
        else
            merged.push_back(summary);
    }
    return merged;
}

}  // namespace

int64_t secondOf(int64_t timeMs) {
    // Integer division rounds toward zero, so negative times are rounded down by hand: -1 ms and
    // -1000 ms both give second -1.
    return timeMs >= 0 ? timeMs / 1000 : -((-timeMs + 999) / 1000);
}

void TelemetrySecond::add(const TelemetrySample& sample) {
    merge(summaryOf(sample));
}

void TelemetrySecond::merge(const TelemetrySecond& other) {
    keepStronger(accelXMilliG, accelXAtMs, other.accelXMilliG, other.accelXAtMs);
    keepStronger(accelYMilliG, accelYAtMs, other.accelYMilliG, other.accelYAtMs);
    if (other.has(kHasSpeed)) {
        // A second without a speed starts from 0 at the other's moment, so keepFaster takes any
        // speed above 0 and keeps that moment when the other's speed is also 0.
        if (!has(kHasSpeed)) speedDeciKmh = 0, speedAtMs = other.speedAtMs;
        keepFaster(speedDeciKmh, speedAtMs, other.speedDeciKmh, other.speedAtMs);
    }
    for (int bit = 0; bit < kCarSignalCount; ++bit) {
        if (!(other.signalBits & (1 << bit))) continue;
        uint16_t& onAt = signalOnAtMs[size_t(bit)];
        // A signal not yet on here takes the other's moment; one already on keeps the earlier of
        // the two moments.
        if (!(signalBits & (1 << bit)) || other.signalOnAtMs[size_t(bit)] < onAt)
            onAt = other.signalOnAtMs[size_t(bit)];
    }
    signalBits |= other.signalBits;
    if (other.has(kHasNoFix) && (!has(kHasNoFix) || other.noFixAtMs < noFixAtMs))
        noFixAtMs = other.noFixAtMs;
    // Only the first fix is kept, and a later one never replaces it, so the order in which
    // summaries are merged decides which position survives.
    if (other.has(kHasFix) && !has(kHasFix)) {
        latitude = other.latitude;
        longitude = other.longitude;
    }
    flags |= other.flags;
}

// Samples are stably sorted by time, then each sample in the same second as the last summary is
// added to it; a sample in a new second starts a fresh summary.
std::vector<TelemetrySecond> summariseSeconds(std::vector<TelemetrySample> samples) {
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const TelemetrySample& a, const TelemetrySample& b) { return a.timeMs < b.timeMs; });
    std::vector<TelemetrySecond> seconds;
    for (const TelemetrySample& sample : samples) {
        if (!seconds.empty() && seconds.back().second == secondOf(sample.timeMs))
            seconds.back().add(sample);
        else
            seconds.push_back(summaryOf(sample));
    }
    return seconds;
}

std::vector<TelemetrySecond> mergeSeconds(
    const std::vector<std::span<const TelemetrySecond>>& lists) {
    size_t total = 0;
    int64_t first = std::numeric_limits<int64_t>::max(), last = std::numeric_limits<int64_t>::min();
    for (std::span<const TelemetrySecond> list : lists)
        for (const TelemetrySecond& summary : list) {
            first = std::min(first, summary.second);
            last = std::max(last, summary.second);
            ++total;
        }
    if (total == 0) return {};
    // A card's seconds lie close together: one slot per second of the range finds each
    // second's summary without sorting. Far-flung times (a damaged clock) are sorted instead.
    uint64_t range = uint64_t(last - first) + 1;
    // Example: two summaries at seconds 0 and 5,000,000 give a range of 5,000,001, more than 8 +
    // 1,048,576, so they are sorted.
    if (range > 4 * total + kDenseSeconds) return mergeBySorting(lists, total);
    std::vector<int32_t> slots(range, -1);
    std::vector<TelemetrySecond> merged;
    for (std::span<const TelemetrySecond> list : lists)
        for (const TelemetrySecond& summary : list) {
            // Each slot holds the index in merged of its second's summary, or -1 when there is
            // none: the first arrival is appended and later ones merge into it in list order.
            int32_t& slot = slots[size_t(summary.second - first)];
            if (slot < 0) {
                slot = int32_t(merged.size());
                merged.push_back(summary);
            } else {
                merged[size_t(slot)].merge(summary);
            }
        }
    std::vector<TelemetrySecond> ordered;
    ordered.reserve(merged.size());
    // Walking the slots in order yields the merged summaries by time without sorting them.
    for (int32_t slot : slots)
        if (slot >= 0) ordered.push_back(merged[size_t(slot)]);
    return ordered;
}

}  // namespace dl
