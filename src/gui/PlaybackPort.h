#pragma once
// What the main window asks of the play clock. The playback engine implements it; until
// then NullPlayback keeps the window's commands wired and does nothing.

#include "platform/Trace.h"
#include "playback/PlayState.h"

namespace dl {

class PlaybackPort {
  public:
    virtual ~PlaybackPort() = default;
    virtual bool available() const = 0;
    // 1 stopped or paused; 2..13 the play states.
    virtual PlayState playState() const = 0;
    virtual void Play() = 0;
    virtual void Back() = 0;
    virtual void FastForward() = 0;
    virtual void FastBackward() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual void VolumeDown() = 0;
    virtual void VolumeUp() = 0;
    virtual void Mute() = 0;
};

// Stands in for the play clock: nothing can be loaded yet, so every command leaves the
// clock at rest.
class NullPlayback : public PlaybackPort {
  public:
    bool available() const override { return false; }
    PlayState playState() const override { return PlayState::Stopped; }
    void Play() override { idle("Play"); }
    void Back() override { idle("Back"); }
    void FastForward() override { idle("FastForward"); }
    void FastBackward() override { idle("FastBackward"); }
    void Pause() override { idle("Pause"); }
    void Stop() override { idle("Stop"); }
    void Next() override { idle("Next"); }
    void Previous() override { idle("Previous"); }
    void VolumeDown() override { idle("VolumeDown"); }
    void VolumeUp() override { idle("VolumeUp"); }
    void Mute() override { idle("Mute"); }

  private:
    static void idle(const char* command) { DL_TRACE("%s : no play clock", command); }
};

}  // namespace dl
