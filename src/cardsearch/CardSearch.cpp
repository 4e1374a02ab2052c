/*
 * Turns a time-ordered run of per-second telemetry into hits. Each criterion becomes a matcher
 * that judges one second as Pass, Fail or NoData. findStretches walks the whole run once per
 * criterion and groups passing seconds into stretches: a Fail ends a stretch, and a gap longer
 * than kBridgeSeconds splits one. hitOf turns each stretch into a CardHit with its moment, value,
 * last known GPS place and covering entry. searchSeconds runs the enabled criteria in a fixed
 * order and then stable-sorts every hit by time.
 */
#include "cardsearch/CardSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/SystemTime.h"

namespace dl {
namespace {

// placeHit steps back this many entries of the run, not clock seconds, so where seconds are
// missing from the run the scan reaches further back in time.
constexpr int kMaxPlaceLookBack = 600;  // seconds of telemetry searched back for a fix

// How one second meets a criterion.
struct SecondMatch {
    // NoData makes findStretches skip the second, so it neither ends nor extends a stretch.
    enum State { NoData, Fail, Pass } state = NoData;
    uint16_t atMs = 0;  // the moment within the second
    // Used only under PeakRule::Strongest; a later second must be strictly stronger to take over,
    // so on a tie the earliest second stays the peak.
    int strength = 0;   // larger is a stronger peak
    double value = 0;
    char axis = 0;
};

using Matcher = std::function<SecondMatch(const TelemetrySecond&)>;

// Rounds the magnitude half-up to hundredths of g and drops the sign, so braking and speeding up
// compare alike: 1234 mg gives (1234+5)/10 = 123, and -1235 mg gives 124.
int hundredthsOf(int milliG) {
    return (std::abs(milliG) + 5) / 10;
}

Matcher accelerationMatcher(double thresholdG) {
    // The threshold is held in hundredths (0.35 g gives 35) and rounded rather than truncated, so
    // a product that lands just under a whole number still counts as that number.
    int threshold = int(std::llround(thresholdG * 100));
    return [threshold](const TelemetrySecond& s) {
        SecondMatch match;
        // Takes whichever horizontal axis has the larger magnitude, x on a tie. This matcher never
        // returns NoData, so every second either passes or fails.
        bool xStronger = std::abs(int(s.accelXMilliG)) >= std::abs(int(s.accelYMilliG));
        int milliG = xStronger ? s.accelXMilliG : s.accelYMilliG;
        match.state = hundredthsOf(milliG) >= threshold ? SecondMatch::Pass : SecondMatch::Fail;
        match.atMs = xStronger ? s.accelXAtMs : s.accelYAtMs;
        match.strength = std::abs(milliG);
        // The value keeps its sign and is in g: -512 mg gives -0.512.
        match.value = milliG / 1000.0;
        match.axis = xStronger ? 'x' : 'y';
        return match;
    };
}

Matcher speedMatcher(int limitKmh) {
    return [limitKmh](const TelemetrySecond& s) {
        SecondMatch match;
        if (!s.has(TelemetrySecond::kHasSpeed)) return match;
        // Rounds tenths of km/h half-up, so a limit of 100 passes at 995 (99.5 km/h) but not at
        // 994.
        int roundedKmh = (s.speedDeciKmh + 5) / 10;
        match.state = roundedKmh >= limitKmh ? SecondMatch::Pass : SecondMatch::Fail;
        match.atMs = s.speedAtMs;
        // The strength stays in unrounded tenths, so the peak is the highest raw speed even when
        // several seconds round to the same km/h.
        match.strength = s.speedDeciKmh;
        match.value = s.speedDeciKmh / 10.0;
        return match;
    };
}

Matcher signalMatcher(int bitIndex) {
    return [bitIndex](const TelemetrySecond& s) {
        SecondMatch match;
        if (!s.has(TelemetrySecond::kHasSignals)) return match;
        // No strength is set, so under PeakRule::First the stretch keeps its first second as the
        // peak.
        bool on = (s.signalBits & (1 << bitIndex)) != 0;
        match.state = on ? SecondMatch::Pass : SecondMatch::Fail;
        match.atMs = s.signalOnAtMs[size_t(bitIndex)];
        return match;
    };
}

SecondMatch gpsLostMatch(const TelemetrySecond& s) {
    SecondMatch match;
    // A second that has both no-fix and fix reports counts as Fail and ends the stretch; this
    // matcher never returns NoData.
    bool lost = s.has(TelemetrySecond::kHasNoFix) && !s.has(TelemetrySecond::kHasFix);
    match.state = lost ? SecondMatch::Pass : SecondMatch::Fail;
    match.atMs = s.noFixAtMs;
    return match;
}

// Whether a stretch is placed at its strongest second or at its first.
enum class PeakRule { Strongest, First };

// The three indices point into the run of seconds, and peak is the match taken at peakIndex.
struct Stretch {
    size_t firstIndex = 0;
    size_t lastIndex = 0;
    size_t peakIndex = 0;
    SecondMatch peak;
};

// Searches from index back to stop, both included, for the nearest second with a fix: index 1000
// checks 1000 down to 400. The i-- > stop countdown lets stop be 0 without the unsigned index
// wrapping. When no fix is found, hasPlace stays false.
void placeHit(const std::vector<TelemetrySecond>& seconds, size_t index, CardHit& hit) {
    size_t stop = index > size_t(kMaxPlaceLookBack) ? index - kMaxPlaceLookBack : 0;
    for (size_t i = index + 1; i-- > stop;) {
        if (!seconds[i].has(TelemetrySecond::kHasFix)) continue;
        hit.hasPlace = true;
        hit.latitude = seconds[i].latitude;
        hit.longitude = seconds[i].longitude;
        return;
    }
}

CardHit hitOf(const std::vector<TelemetrySecond>& seconds, const EntryLookup& entryAt, HitKind kind,
              PeakRule rule, const Stretch& stretch) {
    const TelemetrySecond& first = seconds[stretch.firstIndex];
    const TelemetrySecond& last = seconds[stretch.lastIndex];
    const TelemetrySecond& peak = seconds[stretch.peakIndex];
    CardHit hit;
    hit.kind = kind;
    // The moment is the peak second's start plus the millisecond at which the match occurred
    // within it.
    hit.timeMs = peak.timeMsAt(stretch.peak.atMs);
    // A signal or GPS stretch begins at its first match rather than at the start of its first
    // second; every stretch ends on the last millisecond of its last second.
    hit.beginMs = rule == PeakRule::First ? hit.timeMs : first.second * 1000;
    hit.endMs = last.second * 1000 + 999;
    if (rule == PeakRule::Strongest) {
        hit.value = stretch.peak.value;
        hit.axis = stretch.peak.axis;
    } else {
        // Duration in tenths of a second: begin 10250 and end 12999 give 2750 ms, so round(27.5) /
        // 10 = 2.8 s.
        hit.value = std::round(double(hit.endMs + 1 - hit.beginMs) / 100.0) / 10.0;
    }
    // The GPS is placed where it was last known; the others where they happened.
    placeHit(seconds,
             kind == HitKind::GpsLost && stretch.firstIndex > 0 ? stretch.firstIndex - 1
                                                                : stretch.peakIndex,
             hit);
    // Looked up at the hit's moment; the entry stays empty when nothing covers that moment.
    hit.entry = entryAt(hit.timeMs);
    return hit;
}

void findStretches(const std::vector<TelemetrySecond>& seconds, const EntryLookup& entryAt,
                   HitKind kind, PeakRule rule, const Matcher& matcher,
                   std::vector<CardHit>& hits) {
    std::optional<Stretch> open;
    // Emits the open stretch at most once and clears it. It runs on a Fail, on a gap that is too
    // long, and after the loop, so a stretch that reaches the end of the run is still emitted.
    auto close = [&] {
        if (open) hits.push_back(hitOf(seconds, entryAt, kind, rule, *open));
        open.reset();
    };
    for (size_t i = 0; i < seconds.size(); ++i) {
        SecondMatch match = matcher(seconds[i]);
        if (match.state == SecondMatch::NoData) continue;
        if (match.state == SecondMatch::Fail) {
            close();
            continue;
        }
        // Passes at seconds 100 and 102 join, even across NoData seconds between them; passes at
        // 100 and 103 (a gap of 3 > 2) start a new stretch.
        if (open && seconds[i].second - seconds[open->lastIndex].second > kBridgeSeconds) close();
        if (!open) {
            open = Stretch{i, i, i, match};
            continue;
        }
        open->lastIndex = i;
        // Strictly greater, so a tie keeps the earlier peak.
        if (rule == PeakRule::Strongest && match.strength > open->peak.strength) {
            open->peakIndex = i;
            open->peak = match;
        }
    }
    close();
}

}  // namespace

// GpsLost falls out of the switch to the final return, as would any value not listed in it.
const char* hitKindName(HitKind kind) {
    switch (kind) {
        case HitKind::Acceleration:
            return "accel";
        case HitKind::Speed:
            return "speed";
        case HitKind::Brake:
            return "brake";
        case HitKind::Left:
            return "left";
        case HitKind::Right:
            return "right";
        case HitKind::Emergency:
            return "emergency";
        case HitKind::GpsLost:
            break;
    }
    return "gps-lost";
}

// Only the four signal kinds are matched, so "accel", "speed" and "gps-lost" give nullopt.
std::optional<HitKind> signalKindNamed(const std::string& name) {
    for (HitKind kind : {HitKind::Brake, HitKind::Left, HitKind::Right, HitKind::Emergency})
        if (name == hitKindName(kind)) return kind;
    return std::nullopt;
}

uint8_t signalBitOf(HitKind kind) {
    switch (kind) {
        case HitKind::Brake:
            return kCarSignalBrake;
        case HitKind::Left:
            return kCarSignalLeft;
        case HitKind::Right:
            return kCarSignalRight;
        case HitKind::Emergency:
            return kCarSignalEmergency;
        default:
            return 0;
    }
}

std::vector<CardHit> searchCard(const CardTelemetry& card, const CardSearchCriteria& criteria) {
    return searchSeconds(card.seconds(), criteria,
                         [&card](int64_t timeMs) { return card.entryAt(timeMs); });
}

std::vector<CardHit> searchSeconds(const std::vector<TelemetrySecond>& seconds,
                                   const CardSearchCriteria& criteria, const EntryLookup& entryAt) {
    std::vector<CardHit> hits;
    if (criteria.accelG)
        findStretches(seconds, entryAt, HitKind::Acceleration, PeakRule::Strongest,
                      accelerationMatcher(*criteria.accelG), hits);
    if (criteria.speedOverKmh)
        findStretches(seconds, entryAt, HitKind::Speed, PeakRule::Strongest,
                      speedMatcher(*criteria.speedOverKmh), hits);
    // Bit n of the criteria maps to the nth kind from Brake in HitKind order, so the signal bits
    // must follow the order Brake, Left, Right, Emergency.
    for (int bit = 0; bit < kCarSignalCount; ++bit) {
        if (!(criteria.signalBits & (1 << bit))) continue;
        HitKind kind = HitKind(int(HitKind::Brake) + bit);
        findStretches(seconds, entryAt, kind, PeakRule::First, signalMatcher(bit), hits);
    }
    if (criteria.gpsLost)
        findStretches(seconds, entryAt, HitKind::GpsLost, PeakRule::First, gpsLostMatch, hits);
    // The sort is stable, so hits at the same millisecond keep criterion order: acceleration,
    // speed, signals, then GPS.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const CardHit& a, const CardHit& b) { return a.timeMs < b.timeMs; });
    return hits;
}

std::string momentText(int64_t timeMs) {
    // A time that cannot be converted falls back to a zeroed SYSTEMTIME and prints as all zeros.
    SYSTEMTIME t = systemTimeFromLocalMillis(timeMs).value_or(SYSTEMTIME{});
    char text[64];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

}  // namespace dl
