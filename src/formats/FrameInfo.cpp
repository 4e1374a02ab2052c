#include "formats/FrameInfo.h"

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
    return "none";
}

double degreesOf(char hemisphere, uint16_t degrees, uint16_t minutes, float seconds) {
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    return hemisphere == 'S' || hemisphere == 'W' ? -value : value;
}

double frameLatitude(const FRAMEINFOVIDEO& frame) {
    return degreesOf(frame.latHemisphere, frame.latDegrees, frame.latMinutes, frame.latSeconds);
}

double frameLongitude(const FRAMEINFOVIDEO& frame) {
    return degreesOf(frame.lonHemisphere, frame.lonDegrees, frame.lonMinutes, frame.lonSeconds);
}

}  // namespace dl
