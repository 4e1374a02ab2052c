/*
 * Builds the session card that the playback tests read. sessionPlan places the recordings, memos
 * and log at second offsets from one fixed local moment. writeSessionCard passes that plan to the
 * sample card writer with stamped pictures and time-coded sound, plus a log whose seconds 12 and
 * 13 are marked. The other helpers change a card after it is written, by renaming or by adding
 * recordings. sharedSessionCard writes the card once per program, in UTC, and returns the same
 * root to every caller.
 */
#include "SessionCard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "common/TestSupport.h"
#include "platform/ProfileFile.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

namespace {

using samplecard::PlannedRecording;

// Gives the local time that many seconds after the fixed base moment, so at(25) is 25 000 ms after
// it; every planned start goes through here, so the time zone must be set before writing.
SYSTEMTIME at(int seconds) {
    const int64_t t0 = samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30));
    return samplecard::localTimeAt(t0 + int64_t(seconds) * 1000);
}

PlannedRecording recording(bool event, int number, int startSecond, int seconds,
                           std::vector<int> channels = {0, 1, 2}) {
    PlannedRecording planned;
    planned.event = event;
    planned.entryNumber = number;
    planned.start = at(startSecond);
    planned.durationSeconds = seconds;
    planned.channels = std::move(channels);
    // Only events carry a kind and a trigger, and the trigger is half the length by integer
    // division: a 5 s event triggers at second 2.
    if (event) {
        planned.eventKind = 1;
        planned.triggerSecond = seconds / 2;
    }
    return planned;
}

samplecard::CardPlan sessionPlan() {
    samplecard::CardPlan plan;
    // The normal group: two files back to back, then a file after a gap of 5 s.
    plan.recordings.push_back(recording(false, 1, 0, 10));
    plan.recordings.push_back(recording(false, 2, 10, 10));
    plan.recordings.push_back(recording(false, 3, 25, 10));
    // The events start at 100, 200 and 300 s, clear of the normal group's 0 to 35 s.
    plan.recordings.push_back(recording(true, 4, 100, 10));
    plan.recordings.push_back(recording(true, 5, 200, 5));
    plan.recordings.push_back(recording(true, 6, 300, 2, {0}));
    plan.recordings.back().resolutionCode = 4;  // 720x480, two stacked fields
    plan.memos.push_back({10, at(50)});
    plan.memos.push_back({11, at(60)});
    plan.logs.push_back({1, at(0), 35});
    return plan;
}

}  // namespace

void writeSessionCard(const std::string& root) {
    samplecard::SampleCardOptions options;
    options.pictures = samplecard::codecPictures();
    options.framesPerSecond = kFramesPerSecond;
    options.resolutionCode = 2;  // 360x240
    options.timeCodedSound = true;
    // The recorder marks a few seconds of the log (a record kind other than 0).
    options.logWriter = [](const std::string& path, const samplecard::PlannedLog& log) {
        std::vector<samplecard::LogSample> samples =
            samplecard::makeDriveSamples(log.start, log.durationSeconds);
        // Each marked second must lie inside the log, or at() throws; the 35 s log covers seconds
        // 12 and 13.
        for (int second : kMarkedLogSeconds)
            samples.at(size_t(second)).recordKind = 1;
        return writeFileAtomically(path, samplecard::nmeaLogText(samples));
    };
    // The failure is recorded without aborting, so the caller goes on with whatever was written.
    if (!samplecard::writeCard(root, sessionPlan(), options))
        ADD_FAILURE() << "cannot write the session card";
}

void upperCaseNames(const std::string& root) {
    namespace fs = std::filesystem;
    fs::rename(root + "/ch2", root + "/CH2");
    fs::rename(root + "/audio", root + "/AUDIO");
    for (const fs::directory_entry& file : fs::directory_iterator(root + "/memo")) {
        fs::path upper = file.path();
        std::string extension = upper.extension().string();
        // Only the extension is upper-cased and the stem stays as it was; the cast keeps toupper
        // away from negative char values.
        for (char& ch : extension)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        fs::rename(file.path(), upper.replace_extension(extension));
    }
}

void writeCutRecording(const std::string& root, int entryNumber, int startSecond) {
    for (int channel = 0; channel < 3; ++channel) {
        samplecard::VideoPairPlan video;
        video.channel = channel;
        video.entryNumber = entryNumber;
        video.start = at(startSecond);
        video.framesPerSecond = kFramesPerSecond;
        video.frameCount = 1;
        video.resolutionCode = 2;
        const samplecard::VideoPair pair = samplecard::buildVideoPair(video);
        const std::string folder = root + "/ch" + std::to_string(channel + 1) + "/normal";
        const std::string title = samplecard::entryTitle(entryNumber, video.start);
        ASSERT_TRUE(samplecard::writeCardFile(folder, title + ".vdd", pair.data));
        // The index gets no frame entries, only the pair's trailer, so the data file's one frame
        // is listed nowhere.
        ASSERT_TRUE(samplecard::writeCardFile(folder, title + ".vdx",
                                              samplecard::encodeVideoIndex({}, pair.trailer)));
    }
}

void writeEventAbroad(const std::string& root, int entryNumber, int startSecond) {
    samplecard::VideoPairPlan video;
    video.entryNumber = entryNumber;
    video.start = at(startSecond);
    video.framesPerSecond = kFramesPerSecond;
    video.frameCount = 3 * kFramesPerSecond;
    video.resolutionCode = 2;
    video.eventKind = 1;
    // That is 30 frames at 10 fps, with the trigger at frame 15.
    video.triggerFrame = video.frameCount / 2;
    // The sampler keeps its own copy of the plan and changes only the position fields of each
    // frame's default fields.
    video.sampler = [video](const samplecard::FrameMoment& moment) {
        samplecard::VideoFrameFields fields = samplecard::sampleFrameFields(video, moment);
        fields.gpsValid = 1;
        fields.latitude = 5130.0;  // 51°30' N, 0°07' W
        fields.longitude = -7.0;
        return fields;
    };
    ASSERT_FALSE(samplecard::writeVideoPair(root + "/ch1/event", video).empty());
}

const std::string& sharedSessionCard() {
    // These are function-local statics, so the folder lasts until the program ends and every test
    // shares one card.
    static TempDir dir;
    static const std::string root = dir.file("card");
    static std::once_flag written;
    // call_once writes the card only on the first call, even across threads, and sets UTC first
    // because the card's times are local.
    std::call_once(written, [] {
        setTimeZone("UTC");
        writeSessionCard(root);
    });
    return root;
}

}  // namespace dl::test
