/*
 * Builds DriveMoment records whose start is turned into local play milliseconds, and lays them
 * over the sample drive's frame fields and log samples. applyToFrame and applyToLog walk the whole
 * list for each timestamp and apply every moment that covers it, in list order. A later moment
 * therefore overrides fields set by an earlier one, e.g. a Parked after a Speeding leaves speed 0.
 * Braking adds to the drive's own acceleration, Signal ORs in bits, and the other kinds overwrite
 * or clear fields.
 */
#include "samplecard/DriveMoments.h"

#include <cmath>

#include "samplecard/SampleDrive.h"

namespace dl::samplecard {
namespace {

constexpr double kPi = 3.14159265358979323846;

DriveMoment momentAt(DriveMoment::Kind kind, const SYSTEMTIME& start, int durationMs) {
    DriveMoment moment;
    moment.kind = kind;
    moment.startMs = localMillisOf(start);
    moment.durationMs = durationMs;
    return moment;
}

// Thousandths of g that braking adds at a moment of its stretch.
int brakingMilliG(const DriveMoment& moment, int64_t localMillis) {
    // covers only holds for a positive durationMs, so this divisor is never zero here. Example:
    // peakG -0.8 over 1200 ms, 300 ms in, gives phase 0.25 and lround(-800 × 0.707) = -566; at 600
    // ms it is -800, and it falls back towards 0 at the end.
    double phase = double(localMillis - moment.startMs) / moment.durationMs;
    return int(std::lround(moment.peakG * 1000 * std::sin(kPi * phase)));
}

}  // namespace

DriveMoment DriveMoment::braking(const SYSTEMTIME& start, int durationMs, double peakG) {
    DriveMoment moment = momentAt(Kind::Braking, start, durationMs);
    moment.peakG = peakG;
    return moment;
}

DriveMoment DriveMoment::speeding(const SYSTEMTIME& start, int durationMs, double speedKmh) {
    DriveMoment moment = momentAt(Kind::Speeding, start, durationMs);
    moment.speedKmh = speedKmh;
    return moment;
}

DriveMoment DriveMoment::signal(const SYSTEMTIME& start, int durationMs, uint8_t signalBits) {
    DriveMoment moment = momentAt(Kind::Signal, start, durationMs);
    moment.signalBits = signalBits;
    return moment;
}

DriveMoment DriveMoment::gpsDropout(const SYSTEMTIME& start, int durationMs) {
    return momentAt(Kind::GpsDropout, start, durationMs);
}

DriveMoment DriveMoment::parked(const SYSTEMTIME& start, int durationMs) {
    return momentAt(Kind::Parked, start, durationMs);
}

void DriveMoments::applyToFrame(int64_t localMillis, VideoFrameFields& frame) const {
    // Cleared before the loop so that Signal moments in the list still set their bits on top.
    if (quietSignals) frame.carSignals = 0;
    for (const DriveMoment& moment : list) {
        if (!moment.covers(localMillis)) continue;
        switch (moment.kind) {
            case DriveMoment::Kind::Braking:
                frame.accelX = int16_t(frame.accelX + brakingMilliG(moment, localMillis));
                break;
            case DriveMoment::Kind::Speeding:
                frame.speed = uint16_t(std::lround(moment.speedKmh));
                break;
            case DriveMoment::Kind::Signal:
                frame.carSignals |= moment.signalBits;
                break;
            case DriveMoment::Kind::GpsDropout:
                frame.gpsValid = 0;
                frame.latitude = frame.longitude = 0;
                break;
            case DriveMoment::Kind::Parked: {
                // The place is taken at the moment's start, not at localMillis, so the car stays
                // put for the whole stretch; the frame stores it in degrees-and-minutes form.
                const RoutePoint place = sampleRoutePoint(moment.startMs);
                frame.latitude = toNmeaDegreesMinutes(place.latitudeDeg);
                frame.longitude = toNmeaDegreesMinutes(place.longitudeDeg);
                frame.speed = 0;
                frame.accelX = frame.accelY = 0;
                // Z at 1000 thousandths of g, with X and Y at 0, is the sensor at rest.
                frame.accelZ = 1000;
                frame.carSignals = 0;
                break;
            }
        }
    }
}

void DriveMoments::applyToLog(int64_t localMillis, LogSample& sample) const {
    for (const DriveMoment& moment : list) {
        if (!moment.covers(localMillis)) continue;
        switch (moment.kind) {
            case DriveMoment::Kind::Braking:
                sample.accelX += brakingMilliG(moment, localMillis);
                break;
            case DriveMoment::Kind::Speeding:
                sample.speedKmh = moment.speedKmh;
                break;
            case DriveMoment::Kind::Signal:
                break;  // logs carry no car signals
            case DriveMoment::Kind::GpsDropout:
                sample.gpsValid = false;
                break;
            case DriveMoment::Kind::Parked: {
                const RoutePoint place = sampleRoutePoint(moment.startMs);
                sample.latitude = place.latitudeDeg;
                sample.longitude = place.longitudeDeg;
                sample.speedKmh = 0;
                // makeDriveSamples sets drl9 to the whole km/h, so it is zeroed together with the
                // speed.
                sample.drl9 = 0;
                sample.accelX = sample.accelY = 0;
                sample.accelZ = 1000;
                break;
            }
        }
    }
}

}  // namespace dl::samplecard
