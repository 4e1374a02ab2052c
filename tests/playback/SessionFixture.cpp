#include "SessionFixture.h"

#include <mutex>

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

// The card is written once; each fixture copies it.
const std::string& sessionCard() {
    static TempDir dir;
    static std::once_flag written;
    std::call_once(written, [] {
        setTimeZone("UTC");
        writeSessionCard(dir.file("card"));
    });
    return dir.path();
}

uint64_t digestOf(const PaneFrame& frame) {
    uint64_t digest = 1469598103934665603ull;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = frame.bgr + size_t(y) * frame.rowBytes;
        for (size_t x = 0; x < size_t(frame.width) * 3; ++x)
            digest = (digest ^ row[x]) * 1099511628211ull;
    }
    return digest;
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

void RecordingPanes::showFrame(const PaneFrame& frame) {
    ShownPane& pane = panes.at(size_t(frame.channel));
    pane.picture = true;
    pane.stamp = samplecard::readPictureStamp(frame.bgr, frame.width, frame.height, frame.rowBytes);
    pane.frame = frame;
    pane.frame.bgr = nullptr;
    pane.digest = digestOf(frame);
}

void RecordingPanes::showBlank(int channel) {
    panes.at(size_t(channel)) = ShownPane{};
}

SessionFixture::SessionFixture()
    : root_(sessionCard() + "/card"), session(app, prompts, time, [this] {
          auto sink = std::make_unique<ClockedAudioSink>(time);
          sinks_.push_back(sink.get());
          return sink;
      }) {
    setTimeZone("UTC");
    catalogue.setLoadedContent(&session);
    catalogue.openCard(root_, false);
    session.setFrameSink(&panes);
    session.setPositionListener(&positions);
    session.setView(&view);
}

SessionFixture::~SessionFixture() {
    catalogue.setLoadedContent(nullptr);
}

int SessionFixture::load(int listKind, const std::vector<int>& rows) {
    const int result = session.load(listKind, catalogue.lists(), rows);
    settle();
    return result;
}

void SessionFixture::tick() {
    time.advance(kTickMs);
    session.tick();
    driveSound().advance();
    settle();
}

}  // namespace dl::test
