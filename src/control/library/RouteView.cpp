#include "control/library/RouteView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace dl {
namespace {

constexpr int kMargin = 12;
constexpr double kHeatRadius = 18;

const QColor kRouteColours[] = {QColor(0, 90, 200), QColor(200, 60, 0), QColor(0, 140, 60),
                                QColor(140, 0, 160), QColor(160, 120, 0)};

}  // namespace

RouteView::RouteView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 160);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(245, 243, 238));
    setPalette(colours);
}

void RouteView::setRoutes(std::vector<std::vector<Waypoint>> routes, std::vector<Waypoint> events) {
    routes_ = std::move(routes);
    events_ = std::move(events);
    update();
}

QPointF RouteView::Projection::pointOf(double latitude, double longitude) const {
    return QPointF(kMargin + (longitude - minLon) * lonScale * scale,
                   height - kMargin - (latitude - minLat) * scale);
}

std::optional<RouteView::Projection> RouteView::projection() const {
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const auto& route : routes_)
        for (const Waypoint& point : route) {
            minLat = std::min(minLat, point.latitude);
            maxLat = std::max(maxLat, point.latitude);
            minLon = std::min(minLon, point.longitude);
            maxLon = std::max(maxLon, point.longitude);
        }
    if (minLat > maxLat) return std::nullopt;
    Projection p;
    p.minLat = minLat;
    p.minLon = minLon;
    // Degrees of longitude shrink away from the equator.
    p.lonScale = std::cos((minLat + maxLat) / 2 * std::numbers::pi / 180);
    double spanX = std::max((maxLon - minLon) * p.lonScale, 1e-6);
    double spanY = std::max(maxLat - minLat, 1e-6);
    p.scale = std::min((width() - 2 * kMargin) / spanX, (height() - 2 * kMargin) / spanY);
    p.height = height();
    return p;
}

std::optional<QPointF> RouteView::pointOf(double latitude, double longitude) const {
    std::optional<Projection> p = projection();
    if (!p) return std::nullopt;
    return p->pointOf(latitude, longitude);
}

std::optional<Waypoint> RouteView::placeAt(QPointF point) const {
    std::optional<Projection> p = projection();
    if (!p || p->scale <= 0) return std::nullopt;
    Waypoint place;
    place.latitude = p->minLat + (p->height - kMargin - point.y()) / p->scale;
    place.longitude = p->minLon + (point.x() - kMargin) / (p->scale * p->lonScale);
    return place;
}

void RouteView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (std::optional<Waypoint> place = placeAt(event->position()))
        emit placeClicked(place->latitude, place->longitude);
}

void RouteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    std::optional<Projection> projected = projection();
    if (!projected) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, tr("Choose trips to see their routes"));
        return;
    }
    auto place = [&](const Waypoint& point) {
        return projected->pointOf(point.latitude, point.longitude);
    };
    for (const Waypoint& event : events_) {
        QRadialGradient heat(place(event), kHeatRadius);
        heat.setColorAt(0, QColor(230, 0, 0, 140));
        heat.setColorAt(1, QColor(230, 0, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(heat);
        painter.drawEllipse(place(event), kHeatRadius, kHeatRadius);
    }
    painter.setBrush(Qt::NoBrush);
    size_t colour = 0;
    for (const auto& route : routes_) {
        if (route.empty()) continue;
        QPainterPath path(place(route.front()));
        for (const Waypoint& point : route)
            path.lineTo(place(point));
        QColor line = kRouteColours[colour++ % std::size(kRouteColours)];
        painter.setPen(QPen(line, 2.5));
        painter.drawPath(path);
        painter.setBrush(line);
        painter.drawEllipse(place(route.front()), 4, 4);
        painter.setBrush(Qt::NoBrush);
    }
}

}  // namespace dl
