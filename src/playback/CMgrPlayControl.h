#pragma once
// The play clock: the play state (1 stopped or paused, 2..7 forward, 8..13 backward at
// increasing speed), the play time and the last displayed position. Each tick adds the
// measured elapsed time, scaled by the state's factor, to a millisecond clock and steps the
// current drive to it. Commands stop the timer before they touch the drive.
//
//   VirtualTimeSource time;  CMgrPlayControl clock(catalogue, time);
//   clock.setListener(&displays);  clock.Play();  time.advance(25);  clock.tick();
//
// Threads: commands, ticks and SetPosition run on one thread (the session's); the play
// state and the play time are atomic because the decode workers and the sound feeder read
// them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/FrameInfo.h"
#include "playback/DriveMotion.h"
#include "playback/PlayClockParts.h"
#include "playback/PlaybackLinks.h"

namespace dl {

// The current position as the map synchroniser wants it.
struct PlayMapPoint {
    int entry = -1;
    int record = -1;
    double latitude = 0;
    double longitude = 0;
    uint8_t kind = 0;  // 2 valid position, 0 none
};

class CMgrPlayControl : public DriveClock {
  public:
    static constexpr PlayState kStopped = PlayState::Stopped;
    static constexpr PlayState kPlay = PlayState::Forward;

    CMgrPlayControl(PlayCatalogue& catalogue, const TimeSource& time);
    ~CMgrPlayControl() override;

    void setListener(PositionListener* listener) { listener_ = listener; }
    void setVideoTimer(TickTimer* timer) { videoTimer_ = timer; }
    void setLogTimer(TickTimer* timer) { logTimer_ = timer; }
    // The sound of normal play; none: silent.
    void setSound(SoundControl* sound) { sound_ = sound; }
    // Layout of the video area (1..4; 3 is the thumbnail grid, where play does nothing).
    void setLayout(int layout) { layout_ = layout; }

    // Commands of the buttons, in video or log mode by what is loaded.
    void Play();
    void Back();
    void FastForward();
    void FastBackward();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    // Starts playing in a given state directly, as the commands do.
    void playAt(PlayState state) { command(state); }
    // Forward play slower than skipState plays through these stretches at skipState's speed
    // and without sound; no stretches: everything plays at the chosen speed.
    void setParkedSkip(std::vector<TimeSpan> stretches, PlayState skipState);
    // The stretches played through fast since the parked stretches were set, in the order
    // played.
    const std::vector<TimeSpan>& skippedStretches() const { return skipped_; }
    bool skipping() const { return skipping_.load(); }

    // One timer tick: advance the clock and step the drive.
    void tick();
    void logTick();

    // DriveClock
    int64_t playTimeMs() const override { return playTimeMs_.load(); }
    PlayState playState() const override { return state_.load(); }
    // The state the drive steps and decodes in: the skip state inside a parked stretch.
    PlayState stepState() const override { return skipping_ ? skipState_.load() : state_.load(); }
    void SetPosition(const FRAMEINFOVIDEO& frame, bool fromPlayback, int driveIndex) override;
    void resynchronise(int64_t clockMs) override { clockMs_ = clockMs; }

    SYSTEMTIME GetPlayTime() const;
    void setPlayTimeMs(int64_t ms) { playTimeMs_ = ms; }
    void setPlayState(PlayState state) { state_ = state; }
    int64_t clockMs() const { return clockMs_; }
    // The time source's reading at the last tick (or start) of the video timer.
    int64_t lastTickMs() const { return lastTickMs_; }
    // Moves the clock while playing (a seek); the next tick continues from there.
    void setClockMs(int64_t ms) { clockMs_ = ms; }
    bool videoTimerRunning() const { return videoRunning_; }
    bool logTimerRunning() const { return logRunning_; }
    int lastDriveIndex() const { return lastDriveIndex_; }
    const FRAMEINFOVIDEO& position() const { return position_; }

    void SetGpsPosition(bool valid, double latitude, double longitude, double a, double b,
                        double c);
    PlayMapPoint GetGpsPosition() const;
    // The map page asks for a frame of a drive (packed arguments for normal recordings).
    void GotoVideo(int first, int second);

    // The state's factor applied to elapsed milliseconds, and the timer intervals.
    static int64_t scaledElapsed(PlayState state, int64_t elapsedMs);
    static int videoInterval(PlayState state, CodecKind codingMode);
    static int logInterval(PlayState state);

  private:
    bool logMode() const { return catalogue_.loadedKind() == LoadedKind::Log; }
    void command(PlayState nextState);
    void startVideo();
    void stopVideo();
    void startLog();
    void stopLog();
    void finished();
    void showPosition(const FRAMEINFOVIDEO& data, bool moveCursorToStamp, int64_t stampMs);
    const FRAMEINFOVIDEO* keyFrameNear(int64_t stampMs) const;
    const TimeSpan* parkedAt(int64_t clockMs) const;
    void setSkipping(bool skipping);
    void markSkipped(int64_t fromMs, int64_t toMs);

    PlayCatalogue& catalogue_;
    const TimeSource& time_;
    PositionListener* listener_ = nullptr;
    TickTimer* videoTimer_ = nullptr;
    TickTimer* logTimer_ = nullptr;
    SoundControl* sound_ = nullptr;
    int layout_ = 1;
    std::atomic<PlayState> state_{kStopped};
    std::atomic<int64_t> playTimeMs_;
    int64_t clockMs_ = 0;
    int64_t lastTickMs_ = 0;
    FRAMEINFOVIDEO position_;
    int lastDriveIndex_ = -1;
    bool videoRunning_ = false;
    bool logRunning_ = false;
    std::vector<TimeSpan> parked_;
    std::vector<TimeSpan> skipped_;
    std::atomic<PlayState> skipState_{PlayState::Forward16x};
    // Read by the decode workers through stepState().
    std::atomic<bool> skipping_{false};
};

}  // namespace dl
