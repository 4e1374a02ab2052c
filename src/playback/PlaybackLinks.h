#pragma once
// The small interfaces through which the playback engine reaches the screen and the play
// clock. The video panes implement FrameSink, the digit displays, graph cursor, play-time
// bar and map implement PositionListener; CMgrPlayControl implements DriveClock; the
// session's decode workers implement FramePresenter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/LoadedKind.h"
#include "codec/PictureShape.h"
#include "formats/FrameInfo.h"
#include "playback/PlayState.h"

namespace dl {

class CDriveRecInfo;

// One decoded picture for a channel's video pane, with the frame's data it belongs to.
struct PaneFrame {
    int channel = 0;               // 0 front, 1 interior, 2 rear
    const uint8_t* bgr = nullptr;  // rows top to bottom, rowBytes apart
    int bytesPerPixel = 3;         // 3: BGR24; 4: B, G, R, 255 (the pane's PictureShape)
    int width = 0;
    int height = 0;  // displayed height (a single field is line-doubled)
    size_t rowBytes = 0;
    FRAMEINFOVIDEO frame;  // the frame's data for the overlay
    int driveIndex = -1;
    int toleranceMs = 1950;
    int fileIndex = -1;     // the frame's file among the channel's files
    int frameNumber = -1;   // counted across the channel's files of the drive, from 0
    int frameCount = 0;     // the channel's frames in the drive
    std::string eventName;  // the event kind's name (event recordings)
    std::string fileName;   // the frame's data file
};

// The video panes. Called on the session's thread (the window's thread in the viewer).
class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // The picture stays valid until the channel's next showFrame() or showBlank(), or
    // until the session ends, so a pane may show it without copying it.
    virtual void showFrame(const PaneFrame& frame) = 0;
    // The size and pixel layout the channel's pane paints without converting or scaling;
    // none: the picture's own size in BGR24.
    virtual PictureShape pictureShape(int /*channel*/) const { return {}; }
    // The channel has no frame at the play time: an empty picture.
    virtual void showBlank(int channel) = 0;
    // Every pane repaints what it holds (the end of a fast forward).
    virtual void repaintAll() {}
};

// Where a drive sends the frames its steps land on: the session decodes them (off the
// session's thread) and hands the pictures to the panes. Called on the session's thread.
class FramePresenter {
  public:
    virtual ~FramePresenter() = default;
    // The channel's current frame is to be shown (decoded unless its pane shows it).
    virtual void presentFrame(CDriveRecInfo& drive, int channel, int toleranceMs) = 0;
    // The channel has no frame at the play time.
    virtual void presentBlank(int channel) = 0;
    virtual void repaintAll() {}
    // The picture of the channel's current frame as its pane shows it (decoded now when the
    // pane shows another one); false when there is none.
    virtual bool currentPicture(CDriveRecInfo& drive, int channel, std::vector<uint8_t>& bgr,
                                int& width, int& height) = 0;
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

struct PositionDetails {
    std::string entryName;
    std::optional<SYSTEMTIME> gpsTime;
    std::optional<float> headingDeg;
    // The log's recorder clock against GPS (zone and error); empty for frames.
    std::string clockCheck;
    // Whether the times shown are GPS-corrected and by how much; empty while the viewer
    // shows the recorder's own times.
    std::string timeNote;
    // The kind of entry the position comes from (the information pane's label says it).
    LoadedKind entryKind = LoadedKind::None;
    // Frames and memos: the covering log's recorder time − UTC, by which the GPS time of a
    // shown recorder time is told; none when no log with GPS time covers them.
    std::optional<int64_t> gpsOffsetMs;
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
    // What the information pane shows beside the position: the entry's file name, and for
    // a log record its GPS time and heading (none for frames).
    virtual void positionDetails(const PositionDetails& /*details*/) {}
};

// What a drive asks of the play clock while stepping.
class DriveClock {
  public:
    virtual ~DriveClock() = default;
    // The time of the displayed position (play milliseconds).
    virtual int64_t playTimeMs() const = 0;
    virtual PlayState playState() const = 0;
    // The state the drive steps in (faster than playState() while a stretch is skipped).
    virtual PlayState stepState() const { return playState(); }
    // A step landed: frame becomes the displayed position.
    virtual void SetPosition(const FRAMEINFOVIDEO& frame, bool fromPlayback, int driveIndex) = 0;
    // The drive jumped to a key frame: the clock continues from clockMs.
    virtual void resynchronise(int64_t clockMs) = 0;
};

}  // namespace dl
