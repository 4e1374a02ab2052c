#pragma once
// The routes of the chosen trips drawn over their own extent (north up, metres kept square):
// each trip's waypoints as one line, a dot where it began.

#include <QWidget>
#include <vector>

#include "library/LibraryRecords.h"

namespace dl {

class RouteView : public QWidget {
    Q_OBJECT
  public:
    explicit RouteView(QWidget* parent = nullptr);

    void setRoutes(std::vector<std::vector<Waypoint>> routes);
    const std::vector<std::vector<Waypoint>>& routes() const { return routes_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::vector<Waypoint>> routes_;
};

}  // namespace dl
