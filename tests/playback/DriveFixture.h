#pragma once
// Small cards for the playback tests: video and audio pairs written by the sample-card
// writer into an event folder, loaded into a drive through the event worker, and a
// recording stand-in for the play clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "playback/CDriveRecInfo.h"
#include "playback/DriveLoadWorkers.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

// Sets the time zone before any test of the binary runs.
class TimeZoneEnvironment : public testing::Environment {
  public:
    explicit TimeZoneEnvironment(const char* zone) : zone_(zone) {}
    void SetUp() override { setTimeZone(zone_); }

  private:
    const char* zone_;
};

inline SYSTEMTIME fixtureStart() {
    return samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30);
}
inline int64_t fixtureStartMs() {
    return samplecard::localMillisOf(fixtureStart());
}

// One channel of the fixture: frames at framesPerSecond, a key frame every keyInterval.
struct ChannelPlan {
    int channel = 0;
    int frameCount = 30;
    int framesPerSecond = 10;
    int keyInterval = 10;
    uint8_t codecKind = 2;
    int startOffsetMs = 0;
    bool realPictures = false;  // encoded pictures instead of placeholder bytes
};

// Writes the channels as event entry 4 (speed field = channel × 100) and audio when
// audioBlocks > 0; returns the key channel's data path.
inline std::string writeEventEntry(const std::string& root, const std::vector<ChannelPlan>& plans,
                                   int audioBlocks = 0) {
    std::string keyPath;
    for (const ChannelPlan& plan : plans) {
        samplecard::VideoPairPlan pairPlan;
        pairPlan.channel = plan.channel;
        pairPlan.entryNumber = 4;
        pairPlan.start = samplecard::localTimeAt(fixtureStartMs() + plan.startOffsetMs);
        pairPlan.frameCount = plan.frameCount;
        pairPlan.framesPerSecond = plan.framesPerSecond;
        pairPlan.keyFrameInterval = plan.keyInterval;
        pairPlan.codecKind = plan.codecKind;
        pairPlan.eventKind = 1;
        if (plan.realPictures) pairPlan.pictures = samplecard::codecPictures();
        const int channel = plan.channel;
        pairPlan.sampler = [channel](const samplecard::FrameMoment&) {
            samplecard::VideoFrameFields fields;
            fields.speed = uint16_t(channel * 100);
            return fields;
        };
        const std::string folder = root + "/ch" + std::to_string(plan.channel + 1) + "/event";
        const std::string path = samplecard::writeVideoPair(folder, pairPlan);
        if (keyPath.empty()) keyPath = path;
    }
    if (audioBlocks > 0) {
        samplecard::AudioPairPlan audio;
        audio.entryNumber = 4;
        audio.start = fixtureStart();
        audio.blockCount = audioBlocks;
        samplecard::writeAudioPair(root + "/audio/event", audio);
    }
    return keyPath;
}

// The play clock as a drive sees it, with every SetPosition recorded.
class RecordingClock : public DriveClock {
  public:
    int64_t playTimeMs() const override { return playMs; }
    PlayState playState() const override { return state; }
    void SetPosition(const FRAMEINFOVIDEO& frame, bool, int) override {
        positions.push_back(frame);
        playMs = samplecard::localMillisOf(frame.time);
    }
    void resynchronise(int64_t clockMs) override { resyncMs = clockMs; }

    int64_t playMs = 0;
    PlayState state = PlayState::Forward;
    int64_t resyncMs = -1;
    std::vector<FRAMEINFOVIDEO> positions;
};

// A drive loaded from the fixture's event entry and linked to the clock.
struct LoadedFixture {
    TempDir dir;
    CDriveRecInfo drive;
    RecordingClock clock;

    explicit LoadedFixture(const std::vector<ChannelPlan>& plans, int audioBlocks = 0) {
        SharedLoadStatus status{LoadStatus::Running};
        loadEventDrive(drive, writeEventEntry(dir.path(), plans, audioBlocks), status);
        drive.attach({&clock, nullptr, 0, true, {}});
        clock.playMs = drive.beginMs();
    }
    int64_t frameMs(int channel) const { return drive.channel(channel).currentFrameMs(); }
};

}  // namespace dl::test
