/*
 * Turns a play time in milliseconds into a position on a circular loop, a speed, a course, an
 * altitude and G-sensor readings. Every value is a pure function of time, so any file written for
 * the same moment gets the same numbers. Speed swings sinusoidally around the average, and
 * loopAngle integrates that speed over the radius, so the position moves exactly as fast as the
 * reported speed. The time helpers convert between SYSTEMTIME and play milliseconds, falling back
 * to zero or an empty SYSTEMTIME when a conversion fails.
 */
#include "samplecard/SampleDrive.h"

#include <cmath>

namespace dl::samplecard {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCentreLatitude = 37.5665;
constexpr double kCentreLongitude = 126.9780;
constexpr double kRadiusKm = 3.0;
constexpr double kKmPerDegree = 111.32;
constexpr double kAverageSpeedKmh = 40.0;
constexpr double kSpeedSwingKmh = 5.0;
constexpr double kSwingPeriodSeconds = 90.0;

double secondsOf(int64_t localMillis) {
    return double(localMillis) / 1000.0;
}

// Angle travelled along the loop: the integral of speed / radius.
double loopAngle(double seconds) {
    double omega = kAverageSpeedKmh / 3600.0 / kRadiusKm;
    double swing = 2 * kPi / kSwingPeriodSeconds;
    // The integral of kSpeedSwingKmh·cos(swing·t)/R is amplitude/R/swing·sin(swing·t); with these
    // constants it moves the car at most about 0.0066 rad ahead of or behind its steady position.
    double swingAngle = kSpeedSwingKmh / 3600.0 / kRadiusKm / swing * std::sin(swing * seconds);
    // Only the steady part is wrapped into [0, 2π). The small swing term can push the sum slightly
    // outside that range, which sin and cos do not mind.
    return std::fmod(omega * seconds, 2 * kPi) + swingAngle;
}

}  // namespace

RoutePoint sampleRoutePoint(int64_t localMillis) {
    double seconds = secondsOf(localMillis);
    double angle = loopAngle(seconds);
    double latitudeRadius = kRadiusKm / kKmPerDegree;
    // A degree of longitude is shorter by cos(latitude), so this radius keeps the loop circular in
    // kilometres rather than in degrees.
    double longitudeRadius = kRadiusKm / (kKmPerDegree * std::cos(kCentreLatitude * kPi / 180));
    RoutePoint point;
    point.latitudeDeg = kCentreLatitude + latitudeRadius * std::sin(angle);
    point.longitudeDeg = kCentreLongitude + longitudeRadius * std::cos(angle);
    point.speedKmh =
        kAverageSpeedKmh + kSpeedSwingKmh * std::cos(2 * kPi / kSwingPeriodSeconds * seconds);
    // Moving with growing angle: north component cos, east component -sin.
    double course = std::atan2(-std::sin(angle), std::cos(angle)) * 180 / kPi;
    // atan2 gives (−180, 180]; shifting negatives gives a compass course in [0, 360). For example,
    // angle π/2 (north of the centre, moving west) gives −90, which becomes 270.
    point.courseDeg = course < 0 ? course + 360 : course;
    // Three gentle hills per lap, between 32 and 44 m.
    point.altitudeM = 38.0 + 6.0 * std::sin(angle * 3);
    return point;
}

Acceleration sampleAcceleration(int64_t localMillis) {
    double seconds = secondsOf(localMillis);
    Acceleration value;
    value.xMilliG = int16_t(std::lround(40 * std::sin(seconds * 1.3)));
    value.yMilliG = int16_t(std::lround(60 * std::sin(seconds * 0.7 + 1)));
    // Each axis uses a different frequency, so the three readings never move in step; Z stays
    // within 975..1025 mG.
    value.zMilliG = int16_t(std::lround(1000 + 25 * std::sin(seconds * 2.1)));
    return value;
}

Acceleration withJolt(Acceleration base, int64_t millisSinceTrigger) {
    constexpr int64_t kJoltMs = 600;
    if (millisSinceTrigger < 0 || millisSinceTrigger >= kJoltMs) return base;
    // A half sine: 0 at the trigger, full strength at 300 ms, 0 again at 600 ms. At 300 ms, X
    // gains 1600 mG, Y loses 700 and Z gains 300.
    double strength = std::sin(kPi * double(millisSinceTrigger) / kJoltMs);
    base.xMilliG = int16_t(base.xMilliG + std::lround(1600 * strength));
    base.yMilliG = int16_t(base.yMilliG - std::lround(700 * strength));
    base.zMilliG = int16_t(base.zMilliG + std::lround(300 * strength));
    return base;
}

double toNmeaDegreesMinutes(double decimalDegrees) {
    double magnitude = std::fabs(decimalDegrees);
    double degrees = std::floor(magnitude);
    // Whole degrees are shifted two places and the fraction becomes minutes. For example, 12.5
    // gives 1230 (12° 30′), and −12.5 gives −1230.
    double value = degrees * 100 + (magnitude - degrees) * 60;
    return decimalDegrees < 0 ? -value : value;
}

int64_t localMillisOf(const SYSTEMTIME& time) {
    // If the calendar conversion fails, the seconds count as 0 and only the milliseconds remain.
    return localSecondsFromSystemTime(time).value_or(0) * 1000 + time.wMilliseconds;
}

SYSTEMTIME localTimeAt(int64_t localMillis) {
    return systemTimeFromLocalMillis(localMillis).value_or(SYSTEMTIME{});
}

SYSTEMTIME makeLocalTime(int year, int month, int day, int hour, int minute, int second,
                         int milliseconds) {
    SYSTEMTIME fields;
    fields.wYear = uint16_t(year);
    fields.wMonth = uint16_t(month);
    fields.wDay = uint16_t(day);
    fields.wHour = uint16_t(hour);
    fields.wMinute = uint16_t(minute);
    fields.wSecond = uint16_t(second);
    fields.wMilliseconds = uint16_t(milliseconds);
    // The round trip through play milliseconds fills in the fields that localTimeAt supplies, such
    // as the day of week, which are not set above.
    return localTimeAt(localMillisOf(fields));
}

}  // namespace dl::samplecard
