/*
 * Draws the chosen routes and event places fitted into the widget, optionally over offline map
 * tiles. projection() finds the Web Mercator box around every waypoint and one scale that fits it
 * inside the margins. Painting, clicks and the public pointOf/placeAt all go through that
 * projection, recomputed from the current routes and widget size on each call. paintEvent draws
 * tiles first, then event spots, then each route with its start dot, so later layers lie on top.
 * Tiles are decoded on demand by tileImage into a small cache keyed by zoom and tile indices,
 * which setTiles empties.
 */
#include "control/library/RouteView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "mapcore/MbTilesFile.h"

namespace dl {
namespace {

// Pixels left free on every side; pointOf and worldAt both use it, so they stay inverses of each
// other.
constexpr int kMargin = 12;
// Pixel radius of each event spot; its gradient reaches full transparency at this radius.
constexpr double kHeatRadius = 18;

constexpr double kSmallestSpan = 1e-9;  // of the world: about 4 cm
// Bounds the tile cache and also the number of tiles one paint may draw, so a paint never needs
// more tiles than the cache holds.
constexpr size_t kTilesKept = 64;

// Web Mercator: the world from 0 to 1, x from 180° W, y from the north.
double worldX(double longitude) {
    // Example: longitude -180 gives 0, 0 gives 0.5 and 180 gives 1.
    return (longitude + 180) / 360;
}

double worldY(double latitude) {
    // Clamping to the Web Mercator latitude limit keeps y within 0..1; near the poles tan would
    // grow without bound.
    double clamped = std::clamp(latitude, -85.0511, 85.0511) * std::numbers::pi / 180;
    // Example: latitude 0 gives asinh(0) = 0, so y = 0.5; northern latitudes give smaller y.
    return (1 - std::asinh(std::tan(clamped)) / std::numbers::pi) / 2;
}

// Routes take these in turn by their order among non-empty routes; a sixth route reuses the first
// colour.
const QColor kRouteColours[] = {QColor(0, 90, 200), QColor(200, 60, 0), QColor(0, 140, 60),
                                QColor(140, 0, 160), QColor(160, 120, 0)};

}  // namespace

// The palette's window colour fills the background wherever no tile is drawn.
RouteView::RouteView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 160);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(245, 243, 238));
    setPalette(colours);
}

// The repaint also changes what pointOf and placeAt return, since the projection follows the new
// waypoints.
void RouteView::setRoutes(std::vector<std::vector<Waypoint>> routes, std::vector<Waypoint> events) {
    routes_ = std::move(routes);
    events_ = std::move(events);
    update();
}

QPointF RouteView::Projection::pointOf(double x, double y) const {
    // Screen y grows downward, so the largest world y (south) is drawn at height - kMargin.
    // Example: world point (west, south) lands at (12, height - 12).
    return QPointF(kMargin + (x - west) * scale, height - kMargin - (south - y) * scale);
}

// Divides by scale, so the result is meaningful only for a positive scale, which placeAt checks
// first.
QPointF RouteView::Projection::worldAt(QPointF point) const {
    return QPointF(west + (point.x() - kMargin) / scale,
                   south - (height - kMargin - point.y()) / scale);
}

std::optional<RouteView::Projection> RouteView::projection() const {
    // The box starts inverted (west 1 > east 0); any waypoint makes west <= east, so west > east
    // afterwards means no waypoints at all. Events alone give no projection.
    double west = 1, east = 0, north = 1, south = 0;
    for (const auto& route : routes_)
        for (const Waypoint& point : route) {
            west = std::min(west, worldX(point.longitude));
            east = std::max(east, worldX(point.longitude));
            north = std::min(north, worldY(point.latitude));
            south = std::max(south, worldY(point.latitude));
        }
    if (west > east) return std::nullopt;
    Projection p;
    p.west = west;
    p.south = south;
    // The smaller of the two axis ratios keeps the aspect and fits both ways; kSmallestSpan avoids
    // division by zero for a single point or a straight line. Example: width 224 and a span of
    // 0.001 give 200 / 0.001 = 200000 pixels per world. A widget narrower or lower than 2 *
    // kMargin gives a scale of zero or less.
    p.scale = std::min((width() - 2 * kMargin) / std::max(east - west, kSmallestSpan),
                       (height() - 2 * kMargin) / std::max(south - north, kSmallestSpan));
    // Kept because pointOf measures y up from the bottom edge.
    p.height = height();
    return p;
}

std::optional<QPointF> RouteView::pointOf(double latitude, double longitude) const {
    std::optional<Projection> p = projection();
    if (!p) return std::nullopt;
    return p->pointOf(worldX(longitude), worldY(latitude));
}

std::optional<Waypoint> RouteView::placeAt(QPointF point) const {
    std::optional<Projection> p = projection();
    // A scale of zero or less would make worldAt divide by zero or flip the map.
    if (!p || p->scale <= 0) return std::nullopt;
    QPointF world = p->worldAt(point);
    Waypoint place;
    // Inverse of worldX; a point beyond the drawn world can give a longitude outside -180..180.
    place.longitude = world.x() * 360 - 180;
    place.latitude =
        std::atan(std::sinh(std::numbers::pi * (1 - 2 * world.y()))) * 180 / std::numbers::pi;
    return place;
}

void RouteView::setTiles(std::shared_ptr<const MbTilesFile> tiles) {
    tiles_ = std::move(tiles);
    // Cached images belong to the previous file and must not be drawn over the new one.
    tileCache_.clear();
    update();
}

// Returns a reference into the std::map, which stays valid until the cache is cleared by a later
// call or by setTiles.
const QImage& RouteView::tileImage(int zoom, int64_t x, int64_t y) {
    auto key = std::make_tuple(zoom, x, y);
    auto found = tileCache_.find(key);
    if (found != tileCache_.end()) return found->second;
    // When full the whole cache is dropped rather than one tile, so it never exceeds kTilesKept
    // tiles.
    if (tileCache_.size() >= kTilesKept) tileCache_.clear();
    QImage image;
    // A missing or undecodable tile is cached as a null image, so it is not looked up again;
    // drawTiles skips it.
    if (std::optional<std::string> bytes = tiles_->tile({zoom, x, y}))
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()));
    return tileCache_.emplace(key, std::move(image)).first->second;
}

// The tiles of the zoom level nearest the routes' scale; a tile magnified beyond its pixels
// shows the colour under the view.
void RouteView::drawTiles(QPainter& painter, const Projection& p) {
    const TileSetInfo& info = tiles_->info();
    // At zoom z the world spans 2^z tiles, so floor(log2(scale / 256)) is the deepest level whose
    // tiles show at 256 pixels or more. Example: scale 200000 gives log2(781.25) ≈ 9.6, zoom 9,
    // 512 tiles a side, each ≈ 390.6 pixels.
    int zoom = std::clamp(int(std::floor(std::log2(p.scale / 256))), info.minZoom, info.maxZoom);
    double tiles = std::ldexp(1.0, zoom);
    double tilePixels = p.scale / tiles;
    // World coordinates of the widget's corners, margins included.
    QPointF topLeft = p.worldAt(QPointF(0, 0)), bottomRight = p.worldAt(QPointF(width(), height()));
    auto index = [&](double world) {
        // A view reaching past the world's edge uses the edge tiles instead of indices out of
        // range.
        return std::clamp<int64_t>(int64_t(std::floor(world * tiles)), 0, int64_t(tiles) - 1);
    };
    int64_t x0 = index(topLeft.x()), x1 = index(bottomRight.x());
    int64_t y0 = index(topLeft.y()), y1 = index(bottomRight.y());
    // More tiles than the cache holds would clear it during this paint, so none are drawn.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > int64_t(kTilesKept)) return;
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const QImage& image = tileImage(zoom, x, y);
            if (image.isNull()) continue;
            QRectF target(p.pointOf(x / tiles, y / tiles), QSizeF(tilePixels, tilePixels));
            // Clipped to the widget so the source rectangle covers only the visible part of the
            // tile.
            QRectF shown = target.intersected(QRectF(rect()));
            // Image pixels per screen pixel; a 256-pixel tile drawn at 390.6 pixels gives about
            // 0.655.
            double perPixel = image.width() / tilePixels;
            QRectF source((shown.left() - target.left()) * perPixel,
                          (shown.top() - target.top()) * perPixel, shown.width() * perPixel,
                          shown.height() * perPixel);
            // When the visible part covers less than one image pixel, it is filled flat with the
            // colour of the image pixel under its centre, clamped into the image.
            if (source.width() >= 1 && source.height() >= 1)
                painter.drawImage(shown, image, source);
            else
                painter.fillRect(
                    shown,
                    image.pixelColor(std::clamp(int(source.center().x()), 0, image.width() - 1),
                                     std::clamp(int(source.center().y()), 0, image.height() - 1)));
        }
}

void RouteView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base handler; a left click without routes emits nothing.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (std::optional<Waypoint> place = placeAt(event->position()))
        emit placeClicked(place->latitude, place->longitude);
}

void RouteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    std::optional<Projection> projected = projection();
    // Without waypoints only a prompt is drawn, so events are not shown either.
    if (!projected) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, tr("Choose trips to see their routes"));
        return;
    }
    if (tiles_) drawTiles(painter, *projected);
    auto place = [&](const Waypoint& point) {
        return projected->pointOf(worldX(point.longitude), worldY(point.latitude));
    };
    for (const Waypoint& event : events_) {
        QRadialGradient heat(place(event), kHeatRadius);
        heat.setColorAt(0, QColor(230, 0, 0, 140));
        heat.setColorAt(1, QColor(230, 0, 0, 0));
        // Without a pen the spots have no outline, and overlapping spots deepen by alpha blending.
        painter.setPen(Qt::NoPen);
        painter.setBrush(heat);
        painter.drawEllipse(place(event), kHeatRadius, kHeatRadius);
    }
    // The route paths are stroked, not filled.
    painter.setBrush(Qt::NoBrush);
    size_t colour = 0;
    for (const auto& route : routes_) {
        if (route.empty()) continue;
        // The loop then adds a zero-length segment to the first waypoint before drawing the rest.
        QPainterPath path(place(route.front()));
        for (const Waypoint& point : route)
            path.lineTo(place(point));
        // The counter advances only for non-empty routes, so empty routes take no colour.
        QColor line = kRouteColours[colour++ % std::size(kRouteColours)];
        painter.setPen(QPen(line, 2.5));
        painter.drawPath(path);
        painter.setBrush(line);
        painter.drawEllipse(place(route.front()), 4, 4);
        // Cleared again so the next route's path is not filled with this colour.
        painter.setBrush(Qt::NoBrush);
    }
}

}  // namespace dl
