#pragma once
// The routes of the chosen trips drawn over their own extent (Web Mercator, north up): each
// trip's waypoints as one line, a dot where it began, and the places of their events as a
// heat map (soft red spots that add up where events gather), over the tiles of the offline
// map when one is given. A click on the map reports the place under the pointer (to look for
// trips near it).

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "library/LibraryRecords.h"

namespace dl {

class MbTilesFile;

class RouteView : public QWidget {
    Q_OBJECT
  public:
    explicit RouteView(QWidget* parent = nullptr);

    void setRoutes(std::vector<std::vector<Waypoint>> routes, std::vector<Waypoint> events = {});
    const std::vector<std::vector<Waypoint>>& routes() const { return routes_; }
    const std::vector<Waypoint>& eventPlaces() const { return events_; }
    // The offline map drawn under the routes (none: a plain background).
    void setTiles(std::shared_ptr<const MbTilesFile> tiles);

    // Where a place is drawn, and the place drawn at a point; none without routes.
    std::optional<QPointF> pointOf(double latitude, double longitude) const;
    std::optional<Waypoint> placeAt(QPointF point) const;

  signals:
    void placeClicked(double latitude, double longitude);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // The routes' extent fitted into the widget, in Web Mercator's world of 0..1 (y from the
    // north).
    struct Projection {
        double west = 0, south = 0, scale = 1, height = 0;  // scale: pixels per world
        QPointF pointOf(double x, double y) const;
        QPointF worldAt(QPointF point) const;
    };
    std::optional<Projection> projection() const;
    void drawTiles(QPainter& painter, const Projection& projection);
    const QImage& tileImage(int zoom, int64_t x, int64_t y);

    std::vector<std::vector<Waypoint>> routes_;
    std::vector<Waypoint> events_;
    std::shared_ptr<const MbTilesFile> tiles_;
    std::map<std::tuple<int, int64_t, int64_t>, QImage> tileCache_;
};

}  // namespace dl
