/*
 * Plans and writes a whole sample card: recordings, event markers, memos, logs, config files and
 * optional extra writers, under per-channel and audio folders split into event and normal. The
 * plan builders lay out timelines in seconds from a start time, and videoSpecOf turns one planned
 * recording and channel into a VideoPairPlan, threading the options' drive moments in through a
 * sampler. writeCard makes every folder, then writes the config, recordings, markers, memos, logs
 * and hooks in that order. It stops at the first failure and leaves whatever was already written.
 * makeSampleCard and makeParkedCard throw when writing fails.
 */
#include "samplecard/SampleCard.h"

#include <algorithm>
#include <stdexcept>

#include "platform/UserFolders.h"
#include "samplecard/SampleDrive.h"

namespace dl::samplecard {

namespace {

constexpr int kMemoSoundSeconds = 5;
constexpr int kDrivingSeconds = 60;
constexpr int kLogSeconds = 3600;
constexpr int kAudioBlocksPerSecond = 10;

// Goes through local milliseconds, so an offset crosses minute, hour and day boundaries.
SYSTEMTIME offsetTime(const SYSTEMTIME& base, int seconds) {
    return localTimeAt(localMillisOf(base) + int64_t(seconds) * 1000);
}

PlannedRecording normalRecording(int entryNumber, const SYSTEMTIME& start,
                                 std::vector<int> channels = {0, 1, 2}) {
    PlannedRecording recording;
    recording.entryNumber = entryNumber;
    recording.start = start;
    recording.channels = std::move(channels);
    return recording;
}

PlannedRecording eventRecording(int entryNumber, const SYSTEMTIME& start, uint8_t eventKind,
                                std::vector<int> channels) {
    PlannedRecording recording;
    recording.event = true;
    recording.entryNumber = entryNumber;
    recording.start = start;
    // Ten seconds with the trigger at second 7, the same 7 and 3 that writeConfig gives every
    // channel.
    recording.durationSeconds = 10;
    recording.channels = std::move(channels);
    recording.eventKind = eventKind;
    recording.triggerSecond = 7;
    return recording;
}

// The hour that follows base, at minute 0 and the given second.
SYSTEMTIME nextHour(const SYSTEMTIME& base, int second) {
    // Adds an hour, then zeroes the minute: from 10:20:30 this gives 11:00 at the given second.
    SYSTEMTIME hour = offsetTime(base, 3600);
    return makeLocalTime(hour.wYear, hour.wMonth, hour.wDay, hour.wHour, 0, second);
}

std::string channelName(int channel) {
    // 0-based channels become folder names ch1 to ch3.
    return "ch" + std::to_string(channel + 1);
}

bool writeRecording(const std::string& root, const PlannedRecording& recording,
                    const SampleCardOptions& options) {
    for (int channel : recording.channels) {
        std::string folder = recordingFolder(root, channelName(channel), recording.event);
        if (writeVideoPair(folder, videoSpecOf(recording, channel, options)).empty()) return false;
    }
    if (!recording.audio) return true;
    AudioPairPlan audio;
    audio.entryNumber = recording.entryNumber;
    audio.start = recording.start;
    // Ten 100 ms blocks per second: a 20-second recording gets 200 blocks.
    audio.blockCount = recording.durationSeconds * kAudioBlocksPerSecond;
    // Normal recordings keep the audio event kind at 0 whatever eventKind holds.
    audio.eventKind = recording.event ? recording.eventKind : 0;
    audio.timeCoded = options.timeCodedSound;
    return !writeAudioPair(recordingFolder(root, "audio", recording.event), audio).empty();
}

bool writeMarker(const std::string& root, const PlannedMarker& marker) {
    IndexTrailer trailer;
    trailer.eventKind = marker.eventKind;
    std::string name = entryTitle(marker.entryNumber, marker.time) + ".edx";
    // A marker is only an index trailer with entry count 0, written as .edx into ch1/normal.
    return writeCardFile(recordingFolder(root, "ch1", false), name, encodeIndexTrailer(trailer));
}

bool writeMemo(const std::string& root, const PlannedMemo& memo, const SampleCardOptions& options) {
    VideoPairPlan still;
    still.start = memo.time;
    still.frameCount = 1;
    still.codecKind = 1;
    still.resolutionCode = options.resolutionCode;
    still.pictures = options.pictures;
    // The lambda captures still by reference, which lives until buildVideoPair returns.
    // sampleFrameFields ignores still.sampler, so the call does not recurse.
    still.sampler = [&still](const FrameMoment& moment) {
        VideoFrameFields frame = sampleFrameFields(still, moment);
        // recPhase 0 falls outside 1 to 3, the memo phase.
        frame.recPhase = 0;  // a memo
        return frame;
    };
    std::string folder = root + "/memo";
    std::string title = entryTitle(memo.entryNumber, memo.time);
    // 5 seconds at 10 blocks per second gives 50 blocks of a 660 Hz beep.
    std::string sound = buildAudioBlocks(memo.time, kMemoSoundSeconds * kAudioBlocksPerSecond, 660);
    // The single JPEG frame record is saved as .jpg; the sound is not written if the picture
    // fails.
    return writeCardFile(folder, title + ".jpg", buildVideoPair(still).data) &&
           writeCardFile(folder, title + ".aud", sound);
}

bool writeConfig(const std::string& root, const CardPlan& plan, const SampleCardOptions& options) {
    std::string fps = std::to_string(options.framesPerSecond);
    // Lines end in CRLF; each key gets one line under [SET].
    std::string set = "[SET]\r\n";
    auto key = [&set](const std::string& name, const std::string& value) {
        set += name + "=" + value + "\r\n";
    };
    for (const char* name : {"USECHANNEL1", "USECHANNEL2", "USECHANNEL3"})
        key(name, "1");
    for (const char* name : {"RECINGMODE1", "RECINGMODE2", "RECINGMODE3"})
        key(name, "1");
    for (const char* name :
         {"PRERECINT1", "PRERECINT2", "PRERECINT3", "POSTRECINT1", "POSTRECINT2", "POSTRECINT3"})
        key(name, fps);
    for (const char* name : {"PRERECTIME1", "PRERECTIME2", "PRERECTIME3"})
        key(name, "7");
    for (const char* name : {"POSTRECTIME1", "POSTRECTIME2", "POSTRECTIME3"})
        key(name, "3");
    for (const char* name : {"VIDEOQUALITY1", "VIDEOQUALITY2", "VIDEOQUALITY3"})
        key(name, "3");
    key("CARPULSETYPE", "-1");
    key("RECMOD", "2");
    key("RECAUDIO", "1");
    key("MAXEVENTNUM", "15");
    key("TRGSET", "3");
    key("ACCSEN", "5");
    for (const char* name : {"ACCSENX", "ACCSENY", "ACCSENZ"})
        key(name, "2");
    std::string version = "[VERSION]\r\nINFO=" + plan.versionInfo + "\r\n";
    std::string folder = root + "/config";
    return writeCardFile(folder, "set.ini", set) && writeCardFile(folder, "version.ini", version);
}

bool writeLogs(const std::string& root, const CardPlan& plan, const SampleCardOptions& options) {
    // The log folder is always made; without a logWriter it stays empty.
    if (!makeFolders(root + "/log")) return false;
    if (!options.logWriter) return true;
    for (const PlannedLog& log : plan.logs) {
        std::string path = root + "/log/" + entryTitle(log.entryNumber, log.start) + ".log";
        if (!options.logWriter(path, log)) return false;
    }
    return true;
}

}  // namespace

SYSTEMTIME SampleCardOptions::makeDefaultStart() {
    // A fixed start makes every default card's file names and contents the same.
    return makeLocalTime(2012, 5, 1, 10, 20, 30);
}

std::string recordingFolder(const std::string& cardRoot, const std::string& top, bool event) {
    return cardRoot + "/" + top + (event ? "/event" : "/normal");
}

VideoPairPlan videoSpecOf(const PlannedRecording& recording, int channel,
                          const SampleCardOptions& options) {
    VideoPairPlan pairPlan;
    pairPlan.channel = channel;
    pairPlan.entryNumber = recording.entryNumber;
    pairPlan.start = recording.start;
    pairPlan.framesPerSecond = options.framesPerSecond;
    auto stopped = recording.secondsByChannel.find(channel);
    // secondsByChannel lets one channel stop early; absent channels run the recording's full
    // duration.
    int seconds =
        stopped == recording.secondsByChannel.end() ? recording.durationSeconds : stopped->second;
    // At 10 fps a 20-second recording gives 200 frames with a key frame every 10, one per second.
    pairPlan.frameCount = seconds * options.framesPerSecond;
    pairPlan.keyFrameInterval = options.framesPerSecond;
    // A recording value of 0 falls back to the card options, here and for the resolution.
    pairPlan.codecKind = recording.codecKind ? recording.codecKind : options.codecKind;
    pairPlan.formatVersion = options.formatVersion;
    pairPlan.resolutionCode =
        recording.resolutionCode ? recording.resolutionCode : options.resolutionCode;
    pairPlan.pictures = options.pictures;
    if (recording.event) {
        pairPlan.eventKind = recording.eventKind;
        // Trigger second 7 at 10 fps is frame 70.
        pairPlan.triggerFrame = recording.triggerSecond * options.framesPerSecond;
    }
    if (!options.moments.empty()) {
        // pairPlan is copied while its sampler is still empty, so the sampler calls the plain
        // sample drive and then applies the moments at the frame's time.
        pairPlan.sampler = [moments = options.moments, pairPlan](const FrameMoment& moment) {
            VideoFrameFields frame = sampleFrameFields(pairPlan, moment);
            moments.applyToFrame(moment.localMillis, frame);
            return frame;
        };
    }
    return pairPlan;
}

void plantMoments(SampleCardOptions& options, const DriveMoments& moments) {
    options.moments = moments;
    // The log writer is built from the same moments, so the logs and the frame fields describe one
    // drive.
    options.logWriter = nmeaLogWriter(moments);
}

CardPlan clockedEventPlan(const SYSTEMTIME& start, std::optional<int> clockErrorSeconds) {
    CardPlan plan;
    PlannedRecording event;
    event.event = true;
    event.start = start;
    event.durationSeconds = 3;
    event.channels = {0};
    event.eventKind = 1;
    plan.recordings.push_back(event);
    // The log starts 5 s before the event and runs 20 s, carrying the given clock error; with no
    // error given the plan has no log.
    if (clockErrorSeconds)
        plan.logs.push_back({.entryNumber = 1,
                             .start = localTimeAt(localMillisOf(start) - 5000),
                             .durationSeconds = 20,
                             .clockErrorSeconds = *clockErrorSeconds});
    return plan;
}

CardPlan defaultCardPlan(const SampleCardOptions& options) {
    const SYSTEMTIME& t0 = options.start;
    CardPlan plan;
    // Group A: three contiguous normal files on all channels.
    plan.recordings.push_back(normalRecording(1, t0));
    plan.recordings.push_back(normalRecording(2, offsetTime(t0, 20)));
    plan.recordings.push_back(normalRecording(3, offsetTime(t0, 40)));
    // A G-sensor event on all three channels.
    plan.recordings.push_back(eventRecording(4, offsetTime(t0, 70), 1, {0, 1, 2}));
    // Group B, ten minutes later, with an event marker inside it.
    plan.recordings.push_back(normalRecording(5, offsetTime(t0, 600)));
    plan.recordings.push_back(normalRecording(6, offsetTime(t0, 620)));
    // A marker at 610 s, between the starts of entries 5 and 6.
    plan.markers.push_back({6, offsetTime(t0, 610), 1});
    // A switch event on channel 1 only.
    plan.recordings.push_back(eventRecording(7, offsetTime(t0, 900), 2, {0}));
    plan.recordings.back().codecKind = 1;  // JPEG-coded
    // Groups C and D: contiguous, but the second file starts an hour and a new group.
    SYSTEMTIME hour = nextHour(t0, 0);
    // Entry 8 starts 20 s before the hour and entry 9 on it, both on channels 0 and 1.
    plan.recordings.push_back(normalRecording(8, offsetTime(hour, -20), {0, 1}));
    plan.recordings.push_back(normalRecording(9, hour, {0, 1}));
    // Only the last two recordings, entries 8 and 9.
    for (size_t i = plan.recordings.size() - 2; i < plan.recordings.size(); ++i)
        plan.recordings[i].resolutionCode = 3;  // 720×240 single fields
    plan.memos.push_back({10, offsetTime(t0, 300)});
    plan.memos.push_back({11, offsetTime(t0, 1200)});
    // The log runs from t0 to 20 s past the hour: from 10:20:30 to 11:00:00 is 2370 s, so 2390.
    int64_t driveSeconds = (localMillisOf(hour) - localMillisOf(t0)) / 1000 + 20;
    plan.logs.push_back({1, t0, int(driveSeconds)});
    return plan;
}

CardPlan parkedGroupPlan(const SYSTEMTIME& start, int parkedSeconds) {
    CardPlan plan;
    // Drive 60 s, park, drive 60 s, as back-to-back ch1 recordings without audio.
    const int spans[] = {kDrivingSeconds, parkedSeconds, kDrivingSeconds};
    int offset = 0;
    for (int i = 0; i < 3; ++i) {
        plan.recordings.push_back(normalRecording(i + 1, offsetTime(start, offset), {0}));
        plan.recordings.back().durationSeconds = spans[i];
        plan.recordings.back().audio = false;
        offset += spans[i];
    }
    // Logs are cut into hour pieces: parking 7200 s gives 7320 s in all, logged as 3600, 3600 and
    // 120 s.
    for (int logStart = 0, entry = 1; logStart < offset; logStart += kLogSeconds, ++entry)
        plan.logs.push_back(
            {entry, offsetTime(start, logStart), std::min(kLogSeconds, offset - logStart)});
    return plan;
}

DriveMoment parkedMomentOf(const SYSTEMTIME& start, int parkedSeconds) {
    // Parking begins when the first 60-second drive ends and lasts parkedSeconds × 1000 ms.
    return DriveMoment::parked(offsetTime(start, kDrivingSeconds), parkedSeconds * 1000);
}

CardPlan makeParkedCard(const std::string& cardRoot, int parkedSeconds, SampleCardOptions options) {
    // options is taken by value, so the parked moment and log writer stay out of the caller's
    // options.
    DriveMoments moments = options.moments;
    moments.list.push_back(parkedMomentOf(options.start, parkedSeconds));
    plantMoments(options, moments);
    CardPlan plan = parkedGroupPlan(options.start, parkedSeconds);
    if (!writeCard(cardRoot, plan, options))
        throw std::runtime_error("cannot write the parked card into " + cardRoot);
    return plan;
}

bool writeCard(const std::string& cardRoot, const CardPlan& plan,
               const SampleCardOptions& options) {
    // All four tops get both event and normal folders even when the plan leaves them empty.
    for (const char* top : {"ch1", "ch2", "ch3", "audio"})
        for (bool event : {true, false})
            if (!makeFolders(recordingFolder(cardRoot, top, event))) return false;
    if (!makeFolders(cardRoot + "/memo") || !writeConfig(cardRoot, plan, options)) return false;
    for (const PlannedRecording& recording : plan.recordings)
        if (!writeRecording(cardRoot, recording, options)) return false;
    for (const PlannedMarker& marker : plan.markers)
        if (!writeMarker(cardRoot, marker)) return false;
    for (const PlannedMemo& memo : plan.memos)
        if (!writeMemo(cardRoot, memo, options)) return false;
    if (!writeLogs(cardRoot, plan, options)) return false;
    // Extra writers run last, after every planned file exists.
    for (const CardWriterHook& hook : options.extraWriters)
        if (!hook(cardRoot, plan)) return false;
    return true;
}

CardPlan makeSampleCard(const std::string& cardRoot, const SampleCardOptions& options) {
    // The default plan ignores options' moments except through videoSpecOf and writeLogs.
    CardPlan plan = defaultCardPlan(options);
    if (!writeCard(cardRoot, plan, options))
        throw std::runtime_error("cannot write the sample card into " + cardRoot);
    return plan;
}

}  // namespace dl::samplecard
