/*
 * Converts between decimal degrees and a frame's hemisphere, degree, minute and second fields, and
 * names load paths for display.
 */
#include "formats/FrameInfo.h"

#include <cmath>

namespace dl {

const char* loadPathName(LoadPath path) {
    switch (path) {
        case LoadPath::Index:
            return "index";
        case LoadPath::Recovery:
            return "recovery";
        case LoadPath::DataScan:
            return "scan";
        case LoadPath::None:
            break;
    }
    // None and any value outside the enum both end here.
    return "none";
}

double degreesOf(char hemisphere, uint16_t degrees, uint16_t minutes, float seconds) {
    // Example: 'S', 35, 30, 36.0 gives 35 + 0.5 + 0.01 = 35.51, returned as -35.51.
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return hemisphere == 'S' || hemisphere == 'W' ? -value : value;
}

namespace {

void splitDegrees(double value, uint16_t& degrees, uint16_t& minutes, float& seconds) {
    // The sign lives in the hemisphere letter instead; each step truncates and passes the
    // remainder on, so 35.51 gives 35, 30 and about 36.0.
    value = std::fabs(value);
    degrees = uint16_t(value);
    const double restMinutes = (value - degrees) * 60.0;
    minutes = uint16_t(restMinutes);
    seconds = float((restMinutes - minutes) * 60.0);
}

}  // namespace

void setFramePosition(FRAMEINFOVIDEO& frame, double latitude, double longitude) {
    // Zero counts as north and east.
    frame.latHemisphere = latitude < 0 ? 'S' : 'N';
    frame.lonHemisphere = longitude < 0 ? 'W' : 'E';
    splitDegrees(latitude, frame.latDegrees, frame.latMinutes, frame.latSeconds);
    splitDegrees(longitude, frame.lonDegrees, frame.lonMinutes, frame.lonSeconds);
}

double frameLatitude(const FRAMEINFOVIDEO& frame) {
    return degreesOf(frame.latHemisphere, frame.latDegrees, frame.latMinutes, frame.latSeconds);
}

double frameLongitude(const FRAMEINFOVIDEO& frame) {
    return degreesOf(frame.lonHemisphere, frame.lonDegrees, frame.lonMinutes, frame.lonSeconds);
}

}  // namespace dl
