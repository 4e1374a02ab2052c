#pragma once
// Recordings with real MPEG-4 pictures, written by the sample-card writer: a moving test
// pattern encoded with our own MPEG-4 encoder, tall pictures stored as two stacked fields.

#include <memory>
#include <string>
#include <vector>

#include "codec/CCodecMpeg4.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/RecordingWriter.h"

namespace dl::test {

// A picture source that encodes the test pattern of each requested frame (one encoder,
// so a channel's frames must be requested in order), with decoration drawn over it.
samplecard::PictureSource mpeg4TestPictures(std::shared_ptr<CCodecMpeg4> encoder,
                                            samplecard::PictureDecoration decoration = {});

struct Mpeg4Recording {
    std::string videoPath;  // the ".vdd"
    std::string audioPath;  // the ".add"; empty without audio
};

// One channel (and audio of audioSeconds, none when 0) written into folder.
Mpeg4Recording writeMpeg4Recording(const std::string& folder, const SYSTEMTIME& start,
                                   int framesPerSecond, int frameCount, int resolutionCode,
                                   int audioSeconds, samplecard::PictureDecoration decoration = {});

// An event recording on a card (with the card's folder tree): cameras (0-based) in card/chN/event,
// audio of audioSeconds in card/audio/event, all under entry number 4. Returns the first camera's
// ".vdd".
std::string writeMpeg4Event(const std::string& cardRoot, const SYSTEMTIME& start,
                            int framesPerSecond, int frameCount, int resolutionCode,
                            const std::vector<int>& cameras, int audioSeconds);

// A card with a 3 s G-sensor event (entry 4, 12:03:07 on 3 May 2010, local time) on the front
// and rear cameras at 15 fps with the sample pictures and sound, and a minute of log from the
// same moment; false when it cannot be written.
bool writeEventAndLogCard(const std::string& cardRoot);

// A GPS/sensor log of the card (card/log, entry 1) over [start, start + seconds).
std::string writeEventLog(const std::string& cardRoot, const SYSTEMTIME& start, int seconds);

}  // namespace dl::test
