#pragma once
// A complete small recorder card, written byte for byte in the recorder's layout:
//
//   card/config/set.ini, card/config/version.ini
//   card/ch1|ch2|ch3/event|normal/NNNN,YYYY.MM.DD.hh.mm.ss.vdx/.vdd  video pairs
//   card/ch1/normal/NNNN,....edx                                     an event marker
//   card/audio/event|normal/NNNN,....adx/.add                        audio pairs
//   card/memo/NNNN,....jpg/.aud                                      memo stills and sound
//   card/log/NNNN,....log                                            logs (through logWriter)
//
// The default plan (defaultCardPlan) holds an event on three channels, an event on
// channel 1 only, normal recordings in several groups (including an hour boundary and a
// group without channel 3), a marker, two memos and one log over the whole drive. The
// one-channel event is JPEG-coded and the last group holds 720×240 single fields.
//
//   SampleCardOptions options;             // defaults: 2012-05-01 10:20:30, 10 fps, MPEG-4
//   options.pictures = myEncoder;          // optional: real pictures instead of placeholders
//   CardPlan plan = makeSampleCard("/tmp/card", options);
//
// To add another kind of file, add an entry to SampleCardOptions::extraWriters (it gets
// the card root and the plan) or extend CardPlan and writeCard.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemTime.h"
#include "samplecard/DriveMoments.h"
#include "samplecard/PictureSource.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl::samplecard {

// One recording: the same entry number and start on every channel it has, plus audio.
struct PlannedRecording {
    bool event = false;  // event folder (else normal)
    int entryNumber = 1;
    SYSTEMTIME start;
    int durationSeconds = 20;
    std::vector<int> channels{0, 1, 2};  // 0-based
    bool audio = true;
    uint8_t eventKind = 0;       // event recordings: the trigger's event kind bit
    int triggerSecond = 0;       // event recordings: seconds from start to the trigger
    uint8_t codecKind = 0;       // 1 JPEG, 2 MPEG-4; 0: the card's option
    uint8_t resolutionCode = 0;  // frame header picture size; 0: the card's option
    // Cameras that stop early: channel -> seconds it recorded (less than durationSeconds).
    std::map<int, int> secondsByChannel;
};

// An event marker file (.edx) in ch1/normal: the 26-byte trailer with the event kind.
struct PlannedMarker {
    int entryNumber = 1;
    SYSTEMTIME time;
    uint8_t eventKind = 1;
};

struct PlannedMemo {
    int entryNumber = 1;
    SYSTEMTIME time;
};

// A GPS/sensor log covering [start, start + durationSeconds).
struct PlannedLog {
    int entryNumber = 1;
    SYSTEMTIME start;
    int durationSeconds = 60;
    int clockErrorSeconds = 0;  // the recorder's clock ahead of the true time
};

struct CardPlan {
    std::vector<PlannedRecording> recordings;
    std::vector<PlannedMarker> markers;
    std::vector<PlannedMemo> memos;
    std::vector<PlannedLog> logs;
    std::string versionInfo = "VZ3-1.02.17";
};

// Writes one log file at path for the planned span (all files of a card take their
// positions and accelerations from SampleDrive.h); false on failure.
using LogWriter = std::function<bool(const std::string& path, const PlannedLog& log)>;
// The recorder's NMEA logs along the sample drive (NmeaLogWriter.h), carrying the planted
// moments.
LogWriter nmeaLogWriter();
LogWriter nmeaLogWriter(DriveMoments moments);
// Writes further files into a finished card; false on failure.
using CardWriterHook = std::function<bool(const std::string& cardRoot, const CardPlan& plan)>;

struct SampleCardOptions {
    SYSTEMTIME start = makeDefaultStart();  // first recording of the default plan (local time)
    int framesPerSecond = 10;
    uint8_t codecKind = 2;      // 1 JPEG, 2 MPEG-4
    uint8_t formatVersion = 1;  // video index version
    uint8_t resolutionCode = 4;
    PictureSource pictures;                 // empty: placeholder pictures
    bool timeCodedSound = false;            // audio with a time code instead of the beep
    LogWriter logWriter = nmeaLogWriter();  // empty: planned logs are not written
    std::vector<CardWriterHook> extraWriters;
    DriveMoments moments;  // planted in the video frames (and the logs: plantMoments)

    static SYSTEMTIME makeDefaultStart();
};

// Plants the moments in every video frame and log record the options write.
void plantMoments(SampleCardOptions& options, const DriveMoments& moments);

// A 3 s event on the front camera from start (the recorder's clock) and, when
// clockErrorSeconds is given, a 20 s log from 5 s before it written by a recorder whose
// clock runs that far ahead of the true time (behind when negative).
CardPlan clockedEventPlan(const SYSTEMTIME& start, std::optional<int> clockErrorSeconds);

// The default card's contents relative to options.start.
CardPlan defaultCardPlan(const SampleCardOptions& options);

// Writes the plan into cardRoot (folders created as needed); false when a file could not
// be written.
bool writeCard(const std::string& cardRoot, const CardPlan& plan, const SampleCardOptions& options);

// A normal group on the front camera with a parked stretch, as a recorder that keeps
// recording while parked writes it: a minute of driving, parkedSeconds standing in one long
// file, another minute of driving; and the logs covering it (an hour each). The stretch is
// planted by the moment parkedMomentOf gives (plantMoments).
CardPlan parkedGroupPlan(const SYSTEMTIME& start, int parkedSeconds);
DriveMoment parkedMomentOf(const SYSTEMTIME& start, int parkedSeconds);
// The parked group written into cardRoot with its moment planted; throws
// std::runtime_error when writing fails.
CardPlan makeParkedCard(const std::string& cardRoot, int parkedSeconds,
                        SampleCardOptions options = {});

// The default plan written into cardRoot; throws std::runtime_error when writing fails.
CardPlan makeSampleCard(const std::string& cardRoot, const SampleCardOptions& options = {});

// The video pair pairPlan of one channel of a planned recording.
VideoPairPlan videoSpecOf(const PlannedRecording& recording, int channel,
                          const SampleCardOptions& options);

// The card's folder of a channel ("ch1".."ch3") or of audio, and the event/normal part.
std::string recordingFolder(const std::string& cardRoot, const std::string& top, bool event);

}  // namespace dl::samplecard
