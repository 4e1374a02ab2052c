#pragma once
// The trip library beside the main panel (View ▸ Library, Ctrl+J): the library in the
// user's data folder (or the one given with setLibraryUrl), its vehicles, a calendar of trips,
// the trips with distance, duration and events, and the routes of the trips chosen. A
// double-clicked trip opens the folder that holds its recordings and plays the first one from
// the trip's start; when that folder cannot be reached the window says which backup holds
// them.

#include <QDockWidget>
#include <memory>
#include <string>

#include "library/LibraryStorage.h"

class QAction;

namespace dl {

class CMainFrame;
class LibraryPane;

class LibraryDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit LibraryDock(CMainFrame& frame);
    ~LibraryDock() override;

    LibraryPane* pane() const { return pane_; }
    QAction* showAction() const { return showAction_; }
    // The library shown (empty: the default file); it is opened again on the next showing.
    void setLibraryUrl(const std::string& url);

    // Shows the dock with the library read again.
    void showLibrary();
    // Plays the trip at a position of the list; false when its recordings cannot be reached.
    bool playTrip(size_t position);

  private:
    bool openStorage();
    void listVehicleTrips();
    void showChosenRoutes();
    void say(const QString& text);

    CMainFrame& frame_;
    LibraryPane* pane_;
    QAction* showAction_;
    std::string url_;
    std::unique_ptr<LibraryStorage> storage_;  // window thread
};

}  // namespace dl
