#pragma once
// The routes of the chosen trips drawn over their own extent (north up, metres kept square):
// each trip's waypoints as one line, a dot where it began, and the places of their events as
// a heat map (soft red spots that add up where events gather). A click on the map reports
// the place under the pointer (to look for trips near it).

#include <QPointF>
#include <QWidget>
#include <optional>
#include <vector>

#include "library/LibraryRecords.h"

namespace dl {

class RouteView : public QWidget {
    Q_OBJECT
  public:
    explicit RouteView(QWidget* parent = nullptr);

    void setRoutes(std::vector<std::vector<Waypoint>> routes, std::vector<Waypoint> events = {});
    const std::vector<std::vector<Waypoint>>& routes() const { return routes_; }
    const std::vector<Waypoint>& eventPlaces() const { return events_; }

    // Where a place is drawn, and the place drawn at a point; none without routes.
    std::optional<QPointF> pointOf(double latitude, double longitude) const;
    std::optional<Waypoint> placeAt(QPointF point) const;

  signals:
    void placeClicked(double latitude, double longitude);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // The routes' extent fitted into the widget (north up, metres kept square).
    struct Projection {
        double minLat = 0, minLon = 0, lonScale = 1, scale = 1, height = 0;
        QPointF pointOf(double latitude, double longitude) const;
    };
    std::optional<Projection> projection() const;

    std::vector<std::vector<Waypoint>> routes_;
    std::vector<Waypoint> events_;
};

}  // namespace dl
