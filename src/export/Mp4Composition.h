#pragma once
// The picture of an MP4 export: the chosen cameras side by side in a row, or in the
// viewer's 2 × 2 grid (as arranged: by default front, interior / rear, and the speed and
// position in the fourth cell), each camera in a cell of the largest camera picture's size. The
// composer draws each frame of it; the Qt side burns in the overlay as the viewer's panes draw it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/CameraGrid.h"
#include "formats/FrameInfo.h"
#include "redact/RedactTracks.h"

namespace dl {

enum class Mp4Layout { Row, Grid };

struct CanvasRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

struct Mp4Cell {
    int camera = 0;  // 0 front, 1 interior, 2 rear
    CanvasRect rect;
};

struct Mp4Canvas {
    int width = 0;  // even, as yuv420p needs
    int height = 0;
    std::vector<Mp4Cell> cells;
    // Where the speed and position are shown on their own (the grid's fourth cell); absent
    // in a row, where they go into the first camera's cell.
    std::optional<CanvasRect> infoCell;
    // Grid cells of cameras left out of the picture: black.
    std::vector<CanvasRect> blankCells;
};

// cameras: the chosen cameras in order (at least one); cell: the largest picture's size;
// grid: what each cell of the 2 × 2 grid shows.
Mp4Canvas mp4Canvas(Mp4Layout layout, const std::vector<int>& cameras, int cellWidth,
                    int cellHeight, const CameraGrid& grid = {});

struct YuvFrame;
struct YuvPlanes;

// What one camera shows at an output frame: its decoded picture as planar 4:2:0 (when it
// has its cell's size), or as BGR; neither when it has no picture at this time (a blank,
// labelled cell).
struct CameraView {
    int camera = 0;
    const YuvPlanes* planes = nullptr;  // at the stored size: storedHeight lines
    int storedHeight = 0;
    const uint8_t* bgr = nullptr;  // rows of width × 3 bytes
    int width = 0;                 // of the picture as shown
    int height = 0;
    FRAMEINFOVIDEO frame;  // the shown frame's data
    int frameIndex = 0;    // in its file, and the file's frame count, for the counter
    int frameCount = 0;
    int eventKind = 0;  // of the recording, for the event name
    // Regions of the picture (in its pixels as shown) to make unreadable, under the overlay.
    std::vector<RedactRegion> redactions;
    RedactStyle redactStyle = RedactStyle::Blur;
    // The overlay leaves out the time stamp and the position (latitude and longitude).
    bool hidePositionAndTime = false;
};

// Draws the output frames (called on the export's thread, one frame at a time).
class FrameComposer {
  public:
    virtual ~FrameComposer() = default;
    // Fills the frame (canvas.width × canvas.height): each view in its cell with its
    // overlay.
    virtual void compose(const Mp4Canvas& canvas, const std::vector<CameraView>& views,
                         YuvFrame& frame) = 0;
};

}  // namespace dl
