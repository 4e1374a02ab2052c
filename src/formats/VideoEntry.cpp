/*
 * Decodes a video frame's fields from a 66-byte index entry or from a 60-byte frame header into
 * RawVideoEntry, then converts that into FRAMEINFOVIDEO. The two layouts hold the same fields at
 * different offsets and widths. The header keeps a years-since-2000 byte and no day of week, which
 * frameHeaderTime completes. The conversion scales acceleration and rounds positions to four
 * decimals. It splits each position into degrees, minutes and seconds, and clears gpsValid when
 * the position falls outside the range for the map type.
 */
#include "formats/VideoEntry.h"

#include <charconv>
#include <cmath>

#include "formats/RecorderTime.h"

namespace dl {

namespace {

// Rounds to four decimals through text ("%.4f" and back), as the recorder's positions
// are compared; to_chars/from_chars give the same digits as printf/strtod, faster.
double roundedToFourDecimals(double value) {
    if (!(std::fabs(value) < 1e9)) return value;  // garbage; fails the range check anyway
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    double rounded = value;
    // For example, 3512.345678 is written as "3512.3457" and read back as 3512.3457. If from_chars
    // fails, the unrounded value is kept.
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

struct Angle {
    uint16_t degrees = 0;
    uint16_t minutes = 0;
    float seconds = 0;
};

// ddmm.mmmm (or dddmm.mmmm) into degrees, minutes and seconds, truncating.
Angle splitNmeaAngle(double value) {
    double magnitude = std::fabs(value);
    if (!(magnitude < 6553600)) return {};  // garbage that no field could hold
    // For example, 3512.3456 gives 35 degrees, 12 minutes and 0.3456 * 60 = 20.736 seconds. The
    // sign is dropped here and survives only as the hemisphere letter.
    double degrees = std::trunc(magnitude / 100);
    double minutes = std::trunc(magnitude - degrees * 100);
    Angle angle;
    angle.degrees = uint16_t(degrees);
    angle.minutes = uint16_t(minutes);
    angle.seconds = float((magnitude - (degrees * 100 + minutes)) * 60);
    return angle;
}

bool positionInRange(double latitude, double longitude, int mapType) {
    // Map types 2 and 3 accept only the ddmm-style ranges 3210-4351 and 11810-13524, so any
    // negative position fails there.
    if (mapType == 2 || mapType == 3)
        return latitude >= 3210 && latitude <= 4351 && longitude >= 11810 && longitude <= 13524;
    // ±9000 and ±18000 are 90 and 180 degrees in ddmm form, and the exact position 0,0 is
    // rejected.
    return latitude >= -9000 && latitude <= 9000 && longitude >= -18000 && longitude <= 18000 &&
           !(latitude == 0 && longitude == 0);
}

}  // namespace

RawVideoEntry parseVideoIndexEntry(ByteView entry) {
    RawVideoEntry raw;
    // Every field is read through ByteView, so an entry shorter than 66 bytes yields zeros for its
    // missing fields instead of reading past its end.
    raw.magic = entry.u32(0);
    raw.attribute = entry.u8(4);
    raw.offset = entry.u32(5);
    raw.size = entry.u32(9);
    raw.time = entry.time(13);
    raw.frameType = entry.u8(29);
    raw.recPhase = entry.u8(30);
    raw.accelX = entry.s16(31);
    raw.accelY = entry.s16(33);
    raw.accelZ = entry.s16(35);
    raw.gpsValid = entry.u8(37);
    raw.latitude = entry.f64(38);
    raw.longitude = entry.f64(46);
    raw.aux16A = entry.u16(54);
    raw.aux16B = entry.u16(56);
    raw.aux16C = entry.u16(58);
    raw.carSignals = entry.u8(60);
    raw.aux8B = entry.u8(61);
    raw.triggerKind = entry.u8(62);
    raw.speed = entry.u16(64);
    return raw;
}

RawVideoEntry parseFrameHeader(ByteView header) {
    RawVideoEntry raw;
    // The time fields are single bytes here, so wYear holds 0-255 until frameHeaderTime adds 2000.
    raw.time.wYear = header.u8(0);
    raw.time.wMonth = header.u8(1);
    raw.time.wDay = header.u8(2);
    raw.time.wHour = header.u8(3);
    raw.time.wMinute = header.u8(4);
    raw.time.wSecond = header.u8(5);
    raw.time.wMilliseconds = header.u16(6);
    raw.speed = header.u16(10);
    raw.recPhase = header.u8(12);
    raw.gpsValid = header.u8(13);
    raw.latitude = header.f64(22);
    raw.longitude = header.f64(30);
    raw.aux16B = header.u16(38);
    // aux16A is one byte in the header but two bytes in the index entry.
    raw.aux16A = header.u8(40);
    raw.aux16C = header.u16(41);
    raw.carSignals = header.u8(43);
    raw.aux8B = header.u8(44);
    raw.triggerKind = header.u8(45);
    raw.accelX = header.s16(46);
    raw.accelY = header.s16(48);
    raw.accelZ = header.s16(50);
    raw.frameType = header.u8(52);
    return raw;
}

SYSTEMTIME frameHeaderTime(const RawVideoEntry& header) {
    SYSTEMTIME time = header.time;
    // For example, a year byte of 24 gives 2024. A month or day of 0 becomes 1, so the calendar
    // conversion gets a real date.
    time.wYear = uint16_t(time.wYear + 2000);
    if (time.wMonth == 0) time.wMonth = 1;
    if (time.wDay == 0) time.wDay = 1;
    std::optional<int64_t> seconds = localSecondsFromSystemTime(time);
    // When the local calendar refuses the stamp, it is returned with only the year, month and day
    // adjusted and no day of week set.
    if (!seconds) return time;
    return systemTimeFromLocalSeconds(*seconds, time.wMilliseconds).value_or(time);
}

bool passesFrameFilter(int frameFilter, uint8_t frameType) {
    // For example, with filter 1000 a frameType of 3 is dropped while 1 and 2 pass; any filter
    // below 1000 passes every type.
    return frameFilter < 1000 || frameType == 1 || frameType == 2;
}

bool hasPlausibleTimeAndType(const RawVideoEntry& entry) {
    return isPlausibleEntryTime(entry.time) && entry.frameType >= 1 && entry.frameType <= 3;
}

FRAMEINFOVIDEO convertVideoEntry(const RawVideoEntry& entry, int mapType) {
    FRAMEINFOVIDEO frame;
    frame.offset = entry.offset;
    frame.size = entry.size;
    frame.time = entry.time;
    frame.frameType = entry.frameType;
    frame.recPhase = entry.recPhase;
    // Acceleration is stored in thousandths, so -981 becomes -0.981.
    frame.accelX = float(entry.accelX / 1000.0);
    frame.accelY = float(entry.accelY / 1000.0);
    frame.accelZ = float(entry.accelZ / 1000.0);
    // The range check, the hemisphere and the degree split all use the rounded values, so a
    // position that rounds onto a bound is judged by its rounded form.
    double latitude = roundedToFourDecimals(entry.latitude);
    double longitude = roundedToFourDecimals(entry.longitude);
    // An out-of-range position keeps its coordinates and loses only its gpsValid flag.
    frame.gpsValid = positionInRange(latitude, longitude, mapType) ? entry.gpsValid : 0;
    // A value of exactly 0 counts as north here and as east below.
    frame.latHemisphere = latitude >= 0 ? 'N' : 'S';
    Angle lat = splitNmeaAngle(latitude);
    frame.latDegrees = lat.degrees;
    frame.latMinutes = lat.minutes;
    frame.latSeconds = lat.seconds;
    frame.lonHemisphere = longitude >= 0 ? 'E' : 'W';
    Angle lon = splitNmeaAngle(longitude);
    frame.lonDegrees = lon.degrees;
    frame.lonMinutes = lon.minutes;
    frame.lonSeconds = lon.seconds;
    frame.aux16A = entry.aux16A;
    frame.aux16B = entry.aux16B;
    frame.aux16C = entry.aux16C;
    frame.carSignals = entry.carSignals;
    frame.speed = entry.speed;
    frame.triggerKind = entry.triggerKind;
    frame.aux8B = entry.aux8B;
    return frame;
}

}  // namespace dl
