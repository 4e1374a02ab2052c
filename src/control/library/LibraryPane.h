#pragma once
// The trip library on screen: the vehicles, a calendar with the days that have trips in
// bold, the trips of the chosen vehicle (and day) with their distance, duration and events,
// and the routes of the trips chosen in the list. Double-clicking a trip (or Enter on it)
// reports it; the pane itself reads nothing. Above them: "Import card or backup…" with the
// import's progress and Cancel, a place to list only the trips near it (typed as
// "lat,lon" or taken from a click on the map, with a radius), and "Remove…".

#include <QDate>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "library/LibraryRecords.h"

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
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
    // The place trips must come near (none: anywhere, or what is typed is no place).
    std::optional<PlaceRadius> place() const;
    void setPlace(double latitude, double longitude);
    // While an import runs: its progress and Cancel instead of the import and remove buttons.
    void setImporting(bool importing);
    void setImportProgressRange(int low, int high);
    void setImportProgress(int position);
    // The trips listed, in list order, and the positions of those selected.
    const std::vector<Trip>& listedTrips() const { return listed_; }
    std::vector<size_t> selectedTrips() const;

    QListWidget* vehicleList() const { return vehicles_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QCheckBox* onlyDay() const { return onlyDay_; }
    QTreeWidget* tripList() const { return tripList_; }
    RouteView* routeView() const { return routes_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* importProgress() const { return progress_; }
    QLineEdit* nearEdit() const { return near_; }
    QSpinBox* radiusBox() const { return radius_; }
    QPushButton* removeButton() const { return remove_; }

    // "12.3 km", "1:05:20".
    static QString distanceText(double metres);
    static QString durationText(int64_t ms);

  signals:
    void vehicleChosen();
    void selectionChanged();
    void tripActivated(int position);
    void importRequested();
    void cancelRequested();
    void placeChanged();
    void removeRequested();

  private:
    QWidget* makeToolRow();
    void listTrips();
    void markTripDays();

    QListWidget* vehicles_;
    QCalendarWidget* calendar_;
    QCheckBox* onlyDay_;
    QTreeWidget* tripList_;
    RouteView* routes_;
    QLabel* status_;
    QPushButton* import_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLineEdit* near_;
    QSpinBox* radius_;
    QPushButton* remove_;
    std::vector<Trip> trips_;   // the chosen vehicle's
    std::vector<Trip> listed_;  // as listed
    std::vector<QDate> markedDays_;
};

}  // namespace dl
