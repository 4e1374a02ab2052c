#pragma once
// The card-wide search for moments: hard braking or impact (a horizontal acceleration over
// a threshold; Z carries gravity and is not searched), speed over a limit, a car signal
// switched on, the GPS fix lost. Each contiguous stretch that meets a criterion is one hit,
// placed at its peak (acceleration, speed) or at its start (signals, GPS), with the
// recording that covers that moment.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardsearch/CardTelemetry.h"

namespace dl {

enum class HitKind : uint8_t { Acceleration, Speed, Brake, Left, Right, Emergency, GpsLost };

// "accel", "speed", "brake", "left", "right", "emergency", "gps-lost".
const char* hitKindName(HitKind kind);
// The signal kinds by name ("brake", "left", "right", "emergency").
std::optional<HitKind> signalKindNamed(const std::string& name);
// The car-signal bit a signal kind stands for (0 for the other kinds).
uint8_t signalBitOf(HitKind kind);

struct CardSearchCriteria {
    std::optional<double> accelG;     // horizontal acceleration, g
    std::optional<int> speedOverKmh;  // km/h, above 0
    uint8_t signalBits = 0;           // CarSignalBit
    bool gpsLost = false;

    bool empty() const { return !accelG && !speedOverKmh && signalBits == 0 && !gpsLost; }
};

struct CardHit {
    HitKind kind = HitKind::Acceleration;
    int64_t timeMs = 0;   // the peak, or the start for signals and the GPS
    int64_t beginMs = 0;  // the stretch
    int64_t endMs = 0;
    // Acceleration: g on `axis`, signed; speed: km/h; signals and GPS: seconds the stretch
    // lasted.
    double value = 0;
    char axis = 0;  // 'x' or 'y' for acceleration
    bool hasPlace = false;
    double latitude = 0;  // decimal degrees: the fix at the moment, or the last one before
    double longitude = 0;
    std::optional<CoveringEntry> entry;
};

// Values are compared as shown: an acceleration rounded to hundredths of g and a speed
// rounded to whole km/h reach the threshold when equal to it. Seconds without data of a
// kind (a log has no car signals) neither break nor extend a stretch, but a stretch ends
// after more than kBridgeSeconds without a match.
inline constexpr int64_t kBridgeSeconds = 2;

// The hits of every criterion, in time order.
std::vector<CardHit> searchCard(const CardTelemetry& card, const CardSearchCriteria& criteria);

// The recording that holds a moment, for placing hits (nullopt: none).
using EntryLookup = std::function<std::optional<CoveringEntry>(int64_t timeMs)>;

// The same search over any run of seconds in time order (a card's, or a library's).
std::vector<CardHit> searchSeconds(const std::vector<TelemetrySecond>& seconds,
                                   const CardSearchCriteria& criteria, const EntryLookup& entryAt);

// "YYYY.MM.DD hh:mm:ss" of play milliseconds (local time).
std::string momentText(int64_t timeMs);

}  // namespace dl
