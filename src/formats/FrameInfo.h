#pragma once
// The in-memory records of recorded frames, audio blocks and event triggers. Plain data,
// copied and archived as blocks of their exact size.

#include <cstdint>

#include "platform/SystemTime.h"

namespace dl {

// Bits of a frame's car-signal byte.
enum CarSignalBit : uint8_t {
    kCarSignalBrake = 0x01,
    kCarSignalLeft = 0x02,
    kCarSignalRight = 0x04,
    kCarSignalEmergency = 0x08,
};
inline constexpr int kCarSignalCount = 4;

// One video frame of a loaded index/data pair (80 bytes).
struct FRAMEINFOVIDEO {
    uint32_t offset = 0;    // of the frame record in the data file
    uint32_t size = 0;      // of the frame record
    SYSTEMTIME time;        // recorder time (local)
    uint8_t frameType = 0;  // 1 JPEG picture, 2 MPEG-4 key frame, 3 predicted frame
    uint8_t recPhase = 0;   // 1 normal, 2 before a trigger, 3 after a trigger, other memo
    uint8_t zero[2] = {0, 0};
    float accelX = 0;  // g
    float accelY = 0;
    float accelZ = 0;
    uint8_t gpsValid = 0;
    char latHemisphere = 'N';
    uint16_t latDegrees = 0;
    uint16_t latMinutes = 0;
    float latSeconds = 0;
    char lonHemisphere = 'E';
    uint16_t lonDegrees = 0;
    uint16_t lonMinutes = 0;
    float lonSeconds = 0;
    uint16_t aux16A = 0;
    uint16_t aux16B = 0;
    uint16_t aux16C = 0;
    uint8_t carSignals = 0;
    uint16_t speed = 0;
    uint8_t triggerKind = 0;  // event kind bits that fired at this frame
    uint8_t aux8B = 0;
    uint8_t reserved[4] = {0, 0, 0, 0};
};
static_assert(sizeof(FRAMEINFOVIDEO) == 80);

// One event trigger of a recording (50 bytes).
struct EVENT_INFO {
    uint8_t kind = 0;  // the triggerKind value
    uint8_t zero = 0;
    SYSTEMTIME triggerTime;
    SYSTEMTIME triggerTimeAgain;
    SYSTEMTIME endTime;
};
static_assert(sizeof(EVENT_INFO) == 50);

// One audio block of a loaded audio pair (24 bytes).
struct FRAMEINFOAUDIO {
    uint32_t offset = 0;  // of the block record in the data file
    uint32_t size = 0;    // audio bytes
    SYSTEMTIME time;
};
static_assert(sizeof(FRAMEINFOAUDIO) == 24);

// How a video pair's pictures are coded, as its index trailer says (the codecKind byte):
// stand-alone JPEG pictures, or MPEG-4 key and predicted frames. A damaged trailer may hold
// another number, which no decoder takes.
enum class CodecKind : uint8_t { Jpeg = 1, Mpeg4 = 2 };

// The five attribute bytes of an index trailer, as stored.
struct IndexAttributes {
    uint8_t fileAttr = 1;
    uint8_t channelIndex = 0;
    uint8_t eventKind = 0;
    uint8_t formatVersion = 1;
    uint8_t codecKind = 1;
};

// How a pair was loaded.
enum class LoadPath {
    None,      // not loaded, or the load failed
    Index,     // through the index file
    Recovery,  // from an index whose trailer is damaged
    DataScan,  // by scanning the data file (no usable index)
};

const char* loadPathName(LoadPath path);

// A frame's GPS position in decimal degrees (south and west negative).
double frameLatitude(const FRAMEINFOVIDEO& frame);
double frameLongitude(const FRAMEINFOVIDEO& frame);
double degreesOf(char hemisphere, uint16_t degrees, uint16_t minutes, float seconds);
// Writes a position in decimal degrees into the frame's GPS block (hemisphere letters,
// whole degrees and minutes, seconds).
void setFramePosition(FRAMEINFOVIDEO& frame, double latitude, double longitude);

}  // namespace dl
