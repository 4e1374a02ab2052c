#pragma once
// The routes of the chosen trips drawn over their own extent (north up, metres kept square):
// each trip's waypoints as one line, a dot where it began, and the places of their events as
// a heat map (soft red spots that add up where events gather).

#include <QWidget>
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

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::vector<Waypoint>> routes_;
    std::vector<Waypoint> events_;
};

}  // namespace dl
