#pragma once
// The trip library beside the main panel (View ▸ Library, Ctrl+J): the library in the
// user's data folder (or the one given with setLibraryUrl), its vehicles, a calendar of trips,
// the trips with distance, duration and events, and the routes of the trips chosen. A
// double-clicked trip opens the folder that holds its recordings and plays the first one from
// the trip's start; when that folder cannot be reached the window says which backup holds
// them. "Import card or backup…" reads a folder into the library on a thread of its own
// (progress and Cancel in the pane); "Near" lists only the trips that came near a place;
// "Remove…" takes the selected trips (else the chosen vehicle) out after asking.

#include <QDockWidget>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "library/LibraryStorage.h"

class QAction;

namespace dl {

class CMainFrame;
class DialogWorkerHost;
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

    // Imports a folder (asked for when none is given) as the chosen vehicle (else as the
    // folder's name), in the background.
    void importFolder(std::optional<std::string> folder = std::nullopt);
    bool importing() const { return importer_.joinable(); }
    // Removes the selected trips, else the chosen vehicle, once the user agrees.
    void removeChosen();

  private:
    struct ImportOutcome;
    void finishImport(int code);
    void stopImport();
    void removeTrips(const std::vector<Trip>& trips);
    void removeVehicle(const std::string& name);
    bool openStorage();
    // The viewer's offline map under the routes (as the map pane shows it).
    void showOfflineMap();
    void listVehicleTrips();
    void showChosenRoutes();
    void say(const QString& text);

    CMainFrame& frame_;
    LibraryPane* pane_;
    QAction* showAction_;
    std::string url_;
    std::string offlineMapFile_;               // shown under the routes
    std::unique_ptr<LibraryStorage> storage_;  // window thread
    std::unique_ptr<DialogWorkerHost> host_;
    std::thread importer_;  // with a library connection of its own
    std::unique_ptr<ImportOutcome> outcome_;
};

}  // namespace dl
