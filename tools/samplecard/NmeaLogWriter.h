#pragma once
// Writes GPS/sensor logs as the recorder does: per second "$GPGGA", "$GPGSA", "$GPGSV",
// "$GPRMC" from the receiver (UTC, valid checksums) and the recorder's "$TQDRL" with its
// local clock and the acceleration, lines ending in CR LF.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SystemTime.h"

namespace dl::samplecard {

// One second of a drive as the receiver and the recorder see it.
struct LogSample {
    SYSTEMTIME time;  // the recorder's local time, whole seconds
    bool gpsValid = true;
    double latitude = 0;   // decimal degrees, negative = south
    double longitude = 0;  // decimal degrees, negative = west
    double altitudeM = 0;
    double speedKmh = 0;
    double courseDeg = 0;
    int satellitesUsed = 8;
    double hdop = 0.9;
    int satellitesInView = 11;
    int recordKind = 0;
    int accelX = 0;  // thousandths of g
    int accelY = 0;
    int accelZ = 1000;
    int drl8 = 0;
    int drl9 = 0;
    // How far the recorder's clock is ahead of the true local time; the receiver's UTC
    // follows the true time.
    int clockErrorSeconds = 0;
    // The "$TQDRL" checksum taken over the '$' too, as a recorder computing it another way
    // would write it (the standard sentences keep theirs).
    bool drlChecksumWithDollar = false;
};

// One sample per second from start along the sample drive (SampleDrive.h), so that a log
// agrees with the video written for the same moments.
std::vector<LogSample> makeDriveSamples(const SYSTEMTIME& start, int seconds);

// "$" + body + "*" + the two hex digits of the XOR of body's characters.
std::string nmeaSentence(std::string_view body);

// The sentences of one second, each ending in CR LF, "$TQDRL" last.
std::string nmeaSecond(const LogSample& sample);
// The whole log text.
std::string nmeaLogText(std::span<const LogSample> samples);

// Writes the log into folder as "NNNN,YYYY.MM.DD.hh.mm.ss.log" named by the entry number
// and the first sample's time (beside, then renamed into place); returns its path, or an
// empty text when it could not be written.
std::string writeNmeaLog(const std::string& folder, int entryNumber,
                         std::span<const LogSample> samples);

}  // namespace dl::samplecard
