#pragma once
// Builds the recorder's video and audio index/data pairs in memory and writes them to a
// card folder under the catalogue's "number,time" file names.
//
//   VideoPairPlan pairPlan;                       // one camera channel of one recording
//   pairPlan.channel = 0; pairPlan.entryNumber = 4; pairPlan.start = makeLocalTime(2012, 5, 1, 10,
//   21, 40); pairPlan.frameCount = 100; pairPlan.eventKind = 1; pairPlan.triggerFrame = 70;
//   VideoPair pair = buildVideoPair(pairPlan);    // pair.index / pair.data hold the file bytes
//   writeVideoPair(cardRoot + "/ch1/event", pairPlan);   // 0004,2012.05.01.10.21.40.vdx/.vdd
//
// Damaged copies for tests: change pair.entries or pair.trailer and call
// encodeVideoIndex(pair.entries, pair.trailer) again (see RecordLayout.h).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SystemTime.h"
#include "samplecard/PictureSource.h"
#include "samplecard/RecordLayout.h"

namespace dl::samplecard {

// The moment a frame is taken, handed to a FrameSampler.
struct FrameMoment {
    int frameIndex = 0;
    int64_t localMillis = 0;       // play milliseconds of the frame
    int64_t millisSinceStart = 0;  // since the first frame of the file
};

// Fills the per-frame data of a frame (time, frameType and resolutionCode are set by the
// writer afterwards).
using FrameSampler = std::function<VideoFrameFields(const FrameMoment&)>;

struct VideoPairPlan {
    int channel = 0;  // 0-based: 0 ch1 front, 1 ch2 interior, 2 ch3 rear
    int entryNumber = 1;
    SYSTEMTIME start;  // time of the first frame (local)
    int framesPerSecond = 10;
    int frameCount = 100;
    int keyFrameInterval = 10;  // MPEG-4: every n-th frame is a key frame
    uint8_t codecKind = 2;      // 1 JPEG pictures (frameType 1), 2 MPEG-4 (frameTypes 2/3)
    uint8_t formatVersion = 1;  // 2 writes entry magic DD0000A2, else EE0000A1
    uint8_t eventKind = 0;      // trailer event kind; 0 for normal recordings
    uint8_t fileAttr = 0;
    uint8_t resolutionCode = 4;
    // Event recordings: frames before this one have recPhase 2, this one and later 3; the
    // first frame, this one and later carry triggerKind = eventKind. -1: a normal recording
    // (recPhase 1).
    int triggerFrame = -1;
    FrameSampler sampler;    // empty: the sample drive (route, vibration, jolt at a trigger)
    PictureSource pictures;  // empty: placeholderPicture
};

struct VideoPair {
    IndexTrailer trailer;
    std::vector<VideoIndexEntry> entries;
    std::string index;  // .vdx bytes
    std::string data;   // .vdd bytes
};

VideoPair buildVideoPair(const VideoPairPlan& pairPlan);

// The per-frame data of the sample drive at a moment (used when pairPlan.sampler is empty).
VideoFrameFields sampleFrameFields(const VideoPairPlan& pairPlan, const FrameMoment& moment);

struct AudioPairPlan {
    int entryNumber = 1;
    SYSTEMTIME start;           // time of the first block (local)
    int blockCount = 100;       // 800 bytes = 100 ms each
    uint8_t formatVersion = 2;  // 1 writes entry magic EE0000A1, else DD0000A2
    uint8_t eventKind = 0;
    uint8_t fileAttr = 0;
    uint8_t codecKind = 101;
    int toneHz = 440;  // a beep of this pitch in the first half of every second
    // Instead of the beep, a time code (SoundTimeCode.h), so the sound can be placed in time.
    bool timeCoded = false;
};

struct AudioPair {
    IndexTrailer trailer;
    std::vector<AudioIndexEntry> entries;
    std::string index;  // .adx bytes
    std::string data;   // .add bytes
};

AudioPair buildAudioPair(const AudioPairPlan& pairPlan);

// The block records of an audio data file without its index: the memo sound (.aud).
std::string buildAudioBlocks(const SYSTEMTIME& start, int blockCount, int toneHz);

// G.711 A-law of a 16-bit linear sample.
uint8_t alawFromLinear(int16_t sample);

// "NNNN,YYYY.MM.DD.hh.mm.ss": the title the recorder gives every file of an entry.
std::string entryTitle(int entryNumber, const SYSTEMTIME& start);

// Write the pair into folder (created when missing) as <title>.vdx/.vdd or .adx/.add,
// each file written beside and renamed into place; the path of the data file, or "" when
// a write failed.
std::string writeVideoPair(const std::string& folder, const VideoPairPlan& pairPlan);
std::string writeAudioPair(const std::string& folder, const AudioPairPlan& pairPlan);
// Write bytes to folder/name (folder created when missing), beside and then renamed.
bool writeCardFile(const std::string& folder, const std::string& name, const std::string& bytes);

// Break any record marker (FF D8 FF FE, FF D9 FF D8) inside a payload so that a data-file
// scan cannot take payload bytes for a record start.
void breakRecordMarkers(std::string& payload);

}  // namespace dl::samplecard
