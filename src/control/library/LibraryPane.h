#pragma once
// The trip library on screen: the vehicles, a calendar with the days that have trips in
// bold, the trips of the chosen vehicle (and day) with their distance, duration and events,
// and the routes of the trips chosen in the list. Double-clicking a trip (or Enter on it)
// reports it; the pane itself reads nothing.

#include <QDate>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "library/LibraryRecords.h"

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QListWidget;
class QTreeWidget;

namespace dl {

class RouteView;

class LibraryPane : public QWidget {
    Q_OBJECT
  public:
    explicit LibraryPane(QWidget* parent = nullptr);

    void setVehicles(const std::vector<LibraryVehicle>& vehicles);
    // The trips of the chosen vehicle (all days); the list shows the chosen day's only when
    // "Only this day" is on.
    void setTrips(std::vector<Trip> trips);
    void setRoutes(std::vector<std::vector<Waypoint>> routes, std::vector<Waypoint> events);
    void setStatus(const QString& text);

    // The vehicle chosen (none: every vehicle).
    std::optional<std::string> chosenVehicle() const;
    // The trips listed, in list order, and the positions of those selected.
    const std::vector<Trip>& listedTrips() const { return listed_; }
    std::vector<size_t> selectedTrips() const;

    QListWidget* vehicleList() const { return vehicles_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QCheckBox* onlyDay() const { return onlyDay_; }
    QTreeWidget* tripList() const { return tripList_; }
    RouteView* routeView() const { return routes_; }
    QLabel* statusLabel() const { return status_; }

    // "12.3 km", "1:05:20".
    static QString distanceText(double metres);
    static QString durationText(int64_t ms);

  signals:
    void vehicleChosen();
    void selectionChanged();
    void tripActivated(int position);

  private:
    void listTrips();
    void markTripDays();

    QListWidget* vehicles_;
    QCalendarWidget* calendar_;
    QCheckBox* onlyDay_;
    QTreeWidget* tripList_;
    RouteView* routes_;
    QLabel* status_;
    std::vector<Trip> trips_;   // the chosen vehicle's
    std::vector<Trip> listed_;  // as listed
    std::vector<QDate> markedDays_;
};

}  // namespace dl
