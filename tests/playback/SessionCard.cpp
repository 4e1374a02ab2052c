#include "SessionCard.h"

#include <gtest/gtest.h>

#include "platform/ProfileFile.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

namespace {

using samplecard::PlannedRecording;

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
        for (int second : kMarkedLogSeconds)
            samples.at(size_t(second)).recordKind = 1;
        return writeFileAtomically(path, samplecard::nmeaLogText(samples));
    };
    if (!samplecard::writeCard(root, sessionPlan(), options))
        ADD_FAILURE() << "cannot write the session card";
}

}  // namespace dl::test
