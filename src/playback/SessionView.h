#pragma once
// What the viewer session shows besides pictures (FrameSink) and positions
// (PositionListener): the loaded-entry list, the graph, the seek bar, the play time where
// no frame lands, and the wake-up for decoded pictures. The window implements it with its
// widgets; the command line and tests read the session instead.

#include <cstdint>
#include <string>
#include <vector>

#include "app/LoadedKind.h"
#include "playback/DriveMotion.h"

namespace dl {

// The seek bar of the current drive: its span and the stretches that hold recordings
// (a normal group's files; the gaps between them hold nothing), the speed and G-sensor
// motion along it, its parked stretches and those played through fast.
struct DriveTimeline {
    using Span = TimeSpan;
    int64_t beginMs = 0;
    int64_t endMs = 0;
    std::vector<Span> recorded;
    std::vector<MotionSample> motion;
    std::vector<Span> parked;
    std::vector<Span> skipped;
    bool empty() const { return endMs <= beginMs; }
};

class SessionView {
  public:
    virtual ~SessionView() = default;
    // The loaded-entry list was refilled (one line per drive, log or memo).
    virtual void loadedEntriesChanged(const std::vector<std::string>& /*lines*/) {}
    // Another line of the loaded-entry list is current.
    virtual void currentEntryChanged(int /*row*/) {}
    // Content of a kind was loaded (1 event, 2 normal, 3 memo, 4 log), or 0: nothing is.
    virtual void contentChanged(LoadedKind /*kind*/) {}
    // The graph's samples were rebuilt (ViewerSession::graphSamples()).
    virtual void graphChanged() {}
    // The seek bar's drive changed (ViewerSession::timeline()).
    virtual void timelineChanged() {}
    // The play time moved (every tick of the clock, also through a gap in the recording).
    virtual void playTimeMoved(int64_t /*timeMs*/) {}
    // Whether Back and the fast buttons apply to what is shown (not to memos, whose sound
    // Play and Pause start and stop).
    virtual void playButtonsEnabled(bool /*enabled*/) {}
    // Decoded pictures wait: call ViewerSession::presentPictures() on the session's thread.
    // Called on a decode worker's thread.
    virtual void picturesReady() {}
};

}  // namespace dl
