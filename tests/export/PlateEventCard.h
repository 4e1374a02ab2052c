#pragma once
// The card the redaction tests export: one event on the front camera (720 × 480 in two
// stacked fields) from 2010.05.03 12:03:07, with a number plate drawn moving across it.

#include <cstdint>
#include <optional>
#include <string>

#include "samplecard/MovingPlate.h"

namespace dl::test {

// A plate as the plate cascade knows them (dark characters on a light plate, 142 × 48),
// moving slowly to the right.
samplecard::MovingPlate cascadePlate();

// Writes the card into root, plate moving over the event's whole span (its startMs and
// endMs are set); the event's first millisecond, or none when writing failed.
std::optional<int64_t> writePlateEventCard(const std::string& root, samplecard::MovingPlate& plate,
                                           int seconds, int framesPerSecond);

}  // namespace dl::test
