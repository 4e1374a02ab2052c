#include "redact/Obscure.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace dl {

namespace {

constexpr int kSmallestCell = 8;

// One plane (or a packed picture) of width × height: the part of box inside it averaged
// down to grid and drawn back.
void obscurePlane(uint8_t* data, size_t rowBytes, int width, int height, int channels,
                  const RedactBox& box, RedactShape shape, const ObscureGrid& grid,
                  RedactStyle style) {
    cv::Mat plane(height, width, CV_8UC(channels), data, rowBytes);
    cv::Rect whole(box.x, box.y, box.width, box.height);
    cv::Rect inside = whole & cv::Rect(0, 0, width, height);
    if (inside.empty()) return;
    // The grid is laid over the whole box, so a box half outside the picture keeps the
    // same cells as it moves in.
    int columns = std::max(1, grid.columns * inside.width / std::max(1, whole.width));
    int rows = std::max(1, grid.rows * inside.height / std::max(1, whole.height));
    cv::Mat region = plane(inside);
    cv::Mat small, drawn;
    cv::resize(region, small, cv::Size(columns, rows), 0, 0, cv::INTER_AREA);
    cv::resize(small, drawn, inside.size(), 0, 0,
               style == RedactStyle::Blur ? cv::INTER_LINEAR : cv::INTER_NEAREST);
    if (shape == RedactShape::Box) {
        drawn.copyTo(region);
        return;
    }
    cv::Mat mask = cv::Mat::zeros(inside.size(), CV_8UC1);
    cv::Point centre(whole.x + whole.width / 2 - inside.x, whole.y + whole.height / 2 - inside.y);
    cv::ellipse(mask, centre, cv::Size((whole.width + 1) / 2, (whole.height + 1) / 2), 0, 0, 360,
                cv::Scalar(255), cv::FILLED);
    drawn.copyTo(region, mask);
}

}  // namespace

ObscureGrid obscureGridOf(const RedactBox& box) {
    int shorter = std::max(1, std::min(box.width, box.height));
    int cell = std::max(kSmallestCell, shorter);
    return {std::max(1, (box.width + cell / 2) / cell),
            std::max(1, (box.height + cell / 2) / cell)};
}

void obscureBgr(uint8_t* bgr, size_t rowBytes, int width, int height, const RedactRegion& region,
                RedactStyle style) {
    obscurePlane(bgr, rowBytes, width, height, 3, region.box, region.shape,
                 obscureGridOf(region.box), style);
}

void obscureYuv420(uint8_t* y, size_t yStride, uint8_t* u, uint8_t* v, size_t uvStride, int width,
                   int height, const RedactRegion& region, RedactStyle style) {
    ObscureGrid grid = obscureGridOf(region.box);
    obscurePlane(y, yStride, width, height, 1, region.box, region.shape, grid, style);
    // The chroma samples that any pixel of the region uses.
    const RedactBox& box = region.box;
    int left = box.x >> 1, top = box.y >> 1;
    RedactBox half{left, top, ((box.x + box.width + 1) >> 1) - left,
                   ((box.y + box.height + 1) >> 1) - top};
    int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    obscurePlane(u, uvStride, chromaWidth, chromaHeight, 1, half, region.shape, grid, style);
    obscurePlane(v, uvStride, chromaWidth, chromaHeight, 1, half, region.shape, grid, style);
}

}  // namespace dl
