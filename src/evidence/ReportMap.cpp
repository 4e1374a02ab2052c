/*
 * Renders the report's map as a fixed-size image. It chooses the deepest zoom at which the route
 * and the event place fit inside a 30-pixel margin, centres the picture on their bounds, and draws
 * tiles from the MBTiles file under the route and a ring at the place. Every position passes
 * through worldPixel, so tiles, route and ring share one Web Mercator pixel grid per zoom, offset
 * by a common origin. When no file is given, the file does not open or no tile covering the
 * picture loads, drawnRoute paints the route over a plain grid instead, and the note says which
 * case happened.
 */
#include "evidence/ReportMap.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "mapcore/MbTilesFile.h"

namespace dl {

namespace {

constexpr int kTilePx = 256;
constexpr int kDeepestZoom = 17;
constexpr int kMarginPx = 30;

// The point's place in the world's pixels at a zoom level (Web Mercator, as the tiles).
QPointF worldPixel(const GeoPoint& point, int zoom) {
    // The world is 256 × 2^zoom pixels square: at zoom 0 the point 0, 0 lands at 128, 128 and
    // longitude 180 at x = 256.
    const double size = kTilePx * std::ldexp(1.0, zoom);
    // Latitudes are clamped to about ±85.05 degrees, where Mercator's square world ends; beyond it
    // the tangent term grows without bound.
    const double latitude = std::clamp(point.latitude, -85.0511, 85.0511) * M_PI / 180;
    return {(point.longitude + 180) / 360 * size,
            (1 - std::asinh(std::tan(latitude)) / M_PI) / 2 * size};
}

QRectF boundsAt(const std::vector<GeoPoint>& points, int zoom) {
    QRectF bounds;
    for (const GeoPoint& point : points) {
        const QPointF pixel = worldPixel(point, zoom);
        // Each point becomes a tiny rectangle because a zero-size QRectF is null and united()
        // would ignore it, losing a single-point route.
        bounds = bounds.isNull() ? QRectF(pixel, QSizeF(0.001, 0.001))
                                 : bounds.united(QRectF(pixel, QSizeF(0.001, 0.001)));
    }
    return bounds;
}

// The deepest zoom level of [lowest, highest] at which every point fits the picture.
int fittingZoom(const std::vector<GeoPoint>& points, int lowest, int highest, int width,
                int height) {
    // Tries from the deepest level outward, and each level out halves the bounds; at 1070 × 640
    // pixels the points must fit 1010 × 580. If no level above lowest fits, lowest is returned
    // anyway.
    for (int zoom = highest; zoom > lowest; --zoom) {
        const QRectF bounds = boundsAt(points, zoom);
        if (bounds.width() <= width - 2 * kMarginPx && bounds.height() <= height - 2 * kMarginPx)
            return zoom;
    }
    return lowest;
}

void drawRouteAndPlace(QPainter& painter, const std::vector<GeoPoint>& route,
                       std::optional<GeoPoint> place, int zoom, const QPointF& origin) {
    painter.setRenderHint(QPainter::Antialiasing);
    // A single point draws no line; the place ring is drawn after the route so it sits on top.
    if (route.size() > 1) {
        QPainterPath path(worldPixel(route.front(), zoom) - origin);
        for (const GeoPoint& point : route)
            path.lineTo(worldPixel(point, zoom) - origin);
        painter.setPen(QPen(QColor(0, 0, 255), 3));
        painter.drawPath(path);
    }
    if (place) {
        painter.setPen(QPen(Qt::red, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(worldPixel(*place, zoom) - origin, 9, 9);
    }
}

// Draws the tiles that cover the picture; the number drawn.
int drawTiles(QPainter& painter, const MbTilesFile& tiles, int zoom, const QPointF& origin,
              int width, int height) {
    // Tile indices run from 0 to 2^zoom - 1 on each axis; indices outside are skipped, so the map
    // does not wrap.
    const int64_t count = int64_t(1) << zoom;
    int drawn = 0;
    // Covers from the tile holding the origin to the last one starting before the far edge:
    // origin.x -100 and width 1070 give x from -1 to 3, and -1 is then skipped.
    for (int64_t y = int64_t(std::floor(origin.y() / kTilePx)); y * kTilePx < origin.y() + height;
         ++y)
        for (int64_t x = int64_t(std::floor(origin.x() / kTilePx));
             x * kTilePx < origin.x() + width; ++x) {
            if (x < 0 || y < 0 || x >= count || y >= count) continue;
            std::optional<std::string> bytes = tiles.tile({zoom, x, y});
            QImage tile;
            // A missing tile or one the image loader rejects leaves its square blank and is not
            // counted.
            if (!bytes || !tile.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                             int(bytes->size())))
                continue;
            painter.drawImage(
                QRectF(x * kTilePx - origin.x(), y * kTilePx - origin.y(), kTilePx, kTilePx), tile);
            ++drawn;
        }
    return drawn;
}

std::vector<GeoPoint> allPoints(const std::vector<GeoPoint>& route, std::optional<GeoPoint> place) {
    std::vector<GeoPoint> points = route;
    if (place) points.push_back(*place);
    return points;
}

QPointF originFor(const std::vector<GeoPoint>& points, int zoom, int width, int height) {
    // Centres the picture on the points' bounds by shifting back half its size.
    return boundsAt(points, zoom).center() - QPointF(width / 2.0, height / 2.0);
}

// The route alone, at the deepest zoom that fits, over a light ground with a faint grid.
MapPicture drawnRoute(const std::vector<GeoPoint>& points, const std::vector<GeoPoint>& route,
                      std::optional<GeoPoint> place, int width, int height, std::string why) {
    // The caller's reason becomes the picture's note.
    MapPicture picture{QImage(width, height, QImage::Format_RGB32), std::move(why)};
    picture.image.fill(QColor(245, 245, 240));
    QPainter painter(&picture.image);
    painter.setPen(QPen(QColor(225, 225, 220), 1));
    for (int x = 0; x < width; x += 40)
        painter.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += 40)
        painter.drawLine(0, y, width, y);
    // With no tile set to limit it, any zoom from 0 to 20 may be used.
    const int zoom = fittingZoom(points, 0, 20, width, height);
    drawRouteAndPlace(painter, route, place, zoom, originFor(points, zoom, width, height));
    return picture;
}

}  // namespace

MapPicture reportMapPicture(const std::vector<GeoPoint>& route, std::optional<GeoPoint> place,
                            const std::string& offlineMapFile, int width, int height) {
    const std::vector<GeoPoint> points = allPoints(route, place);
    // With no route and no place there is nothing to centre on, so the picture is blank white.
    if (points.empty()) {
        MapPicture none{QImage(width, height, QImage::Format_RGB32), "No GPS position recorded"};
        none.image.fill(Qt::white);
        return none;
    }
    const std::string drawn = "Route drawn from the recorded GPS positions";
    if (offlineMapFile.empty())
        return drawnRoute(points, route, place, width, height, drawn + " (no offline map file)");
    std::string error;
    std::unique_ptr<MbTilesFile> tiles = MbTilesFile::open(offlineMapFile, error);
    if (!tiles) return drawnRoute(points, route, place, width, height, drawn + " (" + error + ")");
    const TileSetInfo& info = tiles->info();
    // The zoom stays within the tile set's levels and no deeper than 17; a negative minimum counts
    // as 0.
    const int zoom = fittingZoom(points, std::max(0, info.minZoom),
                                 std::clamp(info.maxZoom, 0, kDeepestZoom), width, height);
    const QPointF origin = originFor(points, zoom, width, height);
    MapPicture picture{QImage(width, height, QImage::Format_RGB32), {}};
    picture.image.fill(Qt::white);
    QPainter painter(&picture.image);
    if (drawTiles(painter, *tiles, zoom, origin, width, height) == 0) {
        // The painter on the abandoned image is ended before the fallback builds and paints a new
        // one.
        painter.end();
        return drawnRoute(points, route, place, width, height,
                          drawn + " (the offline map has no tiles here)");
    }
    drawRouteAndPlace(painter, route, place, zoom, origin);
    // The note names the tile set and the zoom, and carries the set's attribution when it has one.
    picture.note = "Map: " + (info.name.empty() ? std::string("offline map") : info.name) +
                   ", zoom " + std::to_string(zoom) +
                   (info.attribution.empty() ? "" : "; " + info.attribution);
    return picture;
}

}  // namespace dl
