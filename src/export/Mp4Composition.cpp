#include "export/Mp4Composition.h"

namespace dl {

Mp4Canvas mp4Canvas(Mp4Layout layout, const std::vector<int>& cameras, int cellWidth,
                    int cellHeight) {
    // yuv420p wants even sizes.
    cellWidth += cellWidth % 2;
    cellHeight += cellHeight % 2;
    Mp4Canvas canvas;
    if (layout == Mp4Layout::Row) {
        canvas.width = cellWidth * int(cameras.size());
        canvas.height = cellHeight;
        for (size_t i = 0; i < cameras.size(); ++i)
            canvas.cells.push_back({cameras[i], {int(i) * cellWidth, 0, cellWidth, cellHeight}});
        return canvas;
    }
    // The viewer's grid: each camera in its own pane (front, interior / rear), the fourth pane
    // for the speed and position.
    canvas.width = 2 * cellWidth;
    canvas.height = 2 * cellHeight;
    for (int camera : cameras)
        canvas.cells.push_back(
            {camera, {(camera % 2) * cellWidth, (camera / 2) * cellHeight, cellWidth, cellHeight}});
    canvas.infoCell = CanvasRect{cellWidth, cellHeight, cellWidth, cellHeight};
    return canvas;
}

}  // namespace dl
