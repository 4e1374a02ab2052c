#pragma once
// The sample drive: where the car is, how fast it goes and what the G-sensor feels at any
// moment. Every file of a sample card (video frames of all channels, logs) takes its data
// from these functions of time, so that the files of one moment agree with each other.

#include <cstdint>

#include "platform/SystemTime.h"

namespace dl::samplecard {

struct RoutePoint {
    double latitudeDeg = 0;   // decimal degrees, negative = south
    double longitudeDeg = 0;  // decimal degrees, negative = west
    double speedKmh = 0;
    double courseDeg = 0;  // 0 = north, clockwise
    double altitudeM = 0;
};

// A loop of about 3 km radius through central Seoul (inside the recorder's map area),
// driven at 35 to 45 km/h; localMillis is play milliseconds (local time).
RoutePoint sampleRoutePoint(int64_t localMillis);

struct Acceleration {
    int16_t xMilliG = 0;
    int16_t yMilliG = 0;
    int16_t zMilliG = 1000;
};

// Road vibration around 1 g on the vertical axis.
Acceleration sampleAcceleration(int64_t localMillis);

// A short jolt (up to 1.6 g on X) that a G-sensor event starts with, added to the
// vibration; millisSinceTrigger < 0 or past the jolt leaves it unchanged.
Acceleration withJolt(Acceleration base, int64_t millisSinceTrigger);

// Decimal degrees in the NMEA form degrees × 100 + minutes (ddmm.mmmm), sign kept.
double toNmeaDegreesMinutes(double decimalDegrees);

// Play milliseconds of a local time stamp (seconds from mktime × 1000 + milliseconds).
int64_t localMillisOf(const SYSTEMTIME& time);
// The local time stamp of play milliseconds, with the day of week filled in.
SYSTEMTIME localTimeAt(int64_t localMillis);
// A local time stamp from its calendar fields.
SYSTEMTIME makeLocalTime(int year, int month, int day, int hour, int minute, int second,
                         int milliseconds = 0);

}  // namespace dl::samplecard
