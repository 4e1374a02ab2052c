/*
 * Lays out the MP4 canvas from one cell size rounded up to even. In a row the cameras sit left to
 * right in the given order. In the 2 × 2 grid the CameraGrid maps each camera, and the info
 * content, to a cell index; cameras 0 to 2 that were not chosen get black cells.
 */
#include "export/Mp4Composition.h"

#include <algorithm>

namespace dl {

Mp4Canvas mp4Canvas(Mp4Layout layout, const std::vector<int>& cameras, int cellWidth,
                    int cellHeight, const CameraGrid& grid) {
    // yuv420p wants even sizes.
    cellWidth += cellWidth % 2;
    // An odd size grows by one: 641 becomes 642, while 640 stays.
    cellHeight += cellHeight % 2;
    Mp4Canvas canvas;
    if (layout == Mp4Layout::Row) {
        // Row width is one cell per chosen camera: three cameras of 640 give 1920.
        canvas.width = cellWidth * int(cameras.size());
        canvas.height = cellHeight;
        for (size_t i = 0; i < cameras.size(); ++i)
            canvas.cells.push_back({cameras[i], {int(i) * cellWidth, 0, cellWidth, cellHeight}});
        return canvas;
    }
    // The viewer's grid: each camera in its own cell, one cell for the speed and position.
    canvas.width = 2 * cellWidth;
    canvas.height = 2 * cellHeight;
    auto rectOf = [&](int content) {
        const int cell = grid.cellOf(content);
        // Cell indices run row by row: index 3 gives x = cellWidth, y = cellHeight.
        return CanvasRect{(cell % 2) * cellWidth, (cell / 2) * cellHeight, cellWidth, cellHeight};
    };
    for (int camera : cameras)
        canvas.cells.push_back({camera, rectOf(camera)});
    for (int camera = 0; camera < 3; ++camera)
        if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end())
            canvas.blankCells.push_back(rectOf(camera));
    canvas.infoCell = rectOf(kGridInfo);
    return canvas;
}

}  // namespace dl
