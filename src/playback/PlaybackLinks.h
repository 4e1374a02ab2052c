#pragma once
// The small interfaces through which the playback engine reaches the screen and the play
// clock. The video panes implement FrameSink, the digit displays, graph cursor, play-time
// bar and map implement PositionListener; CMgrPlayControl implements DriveClock.

#include <cstddef>
#include <cstdint>

#include "formats/FrameInfo.h"

namespace dl {

// One decoded picture for a channel's video pane.
struct PaneFrame {
    int channel = 0;               // 0 front, 1 interior, 2 rear
    const uint8_t* bgr = nullptr;  // BGR24, rows top to bottom, rowBytes apart
    int width = 0;
    int height = 0;  // displayed height (a single field is line-doubled)
    size_t rowBytes = 0;
    const FRAMEINFOVIDEO* frame = nullptr;  // the frame's data for the overlay
    int driveIndex = -1;
    int toleranceMs = 1950;
};

// The video panes. Called on the thread that runs the play clock's tick.
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // The picture stays valid only for the call.
    virtual void showFrame(const PaneFrame& frame) = 0;
    // The channel has no frame at the play time: an empty picture.
    virtual void showBlank(int channel) = 0;
    // Every pane repaints what it holds (the end of a fast forward).
    virtual void repaintAll() {}
};

// The sixteen panes of the thumbnail grid (consecutive frames of one channel in reading
// order; pane 8 holds the current frame). Called on the tick's thread.
class ThumbnailSink {
  public:
    virtual ~ThumbnailSink() = default;
    // The picture stays valid only for the call; frame.channel is the grid's channel.
    virtual void showThumbnail(int pane, const PaneFrame& frame) = 0;
    virtual void blankThumbnail(int pane) = 0;
    // direction +1: every pane takes the picture and frame data of its successor (pane 15
    // is refilled next); -1: of its predecessor (pane 0 is refilled next).
    virtual void shiftThumbnails(int direction) = 0;
};

// The displayed position as SetPosition spreads it. Called on the tick's thread.
class PositionListener {
  public:
    virtual ~PositionListener() = default;
    // Date-time, acceleration (gravity already removed from z), GPS, speed and car signals
    // of the position; accelX/Y/Z are 10000.0 when there is no value (a log position).
    virtual void positionChanged(const FRAMEINFOVIDEO& data, double accelX, double accelY,
                                 double accelZ) = 0;
    // The graph cursor moves to this time (play milliseconds).
    virtual void graphCursorMoved(int64_t /*timeMs*/) {}
    // The play-time bar's cursor moved from oldMs to newMs (normal recordings).
    virtual void playTimeBarMoved(int64_t /*oldMs*/, int64_t /*newMs*/) {}
    // The map should follow the position (posted at states 2, 3, 8, 9 on a changed place).
    virtual void mapFollow() {}
    // The play clock stopped at a drive end: bring the map to the final position.
    virtual void playStopped() {}
    // The key channel of the current normal drive moved to another file (refill the graph).
    virtual void keyChannelFileChanged(int /*channel*/) {}
};

// What a drive asks of the play clock while stepping.
class DriveClock {
  public:
    virtual ~DriveClock() = default;
    // The time of the displayed position (play milliseconds).
    virtual int64_t playTimeMs() const = 0;
    virtual int playState() const = 0;
    // A step landed: frame becomes the displayed position.
    virtual void SetPosition(const FRAMEINFOVIDEO& frame, bool fromPlayback, int driveIndex) = 0;
    // The drive jumped to a key frame: the clock continues from clockMs.
    virtual void resynchronise(int64_t clockMs) = 0;
};

}  // namespace dl
