#include "gui/LibraryDock.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "control/library/LibraryPane.h"
#include "gui/CMainFrame.h"
#include "gui/CardSearchDock.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

// The recording a trip is played from: the first camera file of its start, else its log.
std::optional<LibraryFile> firstRecordingOf(const std::vector<LibraryFile>& files) {
    std::optional<LibraryFile> log;
    for (const LibraryFile& file : files) {
        if (file.kind == SourceKind::Video) return file;
        if (file.kind == SourceKind::Log && !log) log = file;
    }
    return log;
}

// Where a trip's event recordings began: the waypoint nearest in time to each (one per
// recording, whatever its cameras).
std::vector<Waypoint> eventPlaces(const std::vector<LibraryFile>& files,
                                  const std::vector<Waypoint>& route) {
    std::vector<Waypoint> places;
    std::set<int64_t> seconds;
    for (const LibraryFile& file : files) {
        if (file.kind != SourceKind::Video || !file.event || route.empty()) continue;
        if (!seconds.insert(file.beginMs / 1000).second) continue;
        auto after = std::lower_bound(
            route.begin(), route.end(), file.beginMs,
            [](const Waypoint& point, int64_t timeMs) { return point.timeMs < timeMs; });
        if (after == route.end() || (after != route.begin() && file.beginMs - (after - 1)->timeMs <
                                                                   after->timeMs - file.beginMs))
            --after;
        places.push_back(*after);
    }
    return places;
}

}  // namespace

LibraryDock::LibraryDock(CMainFrame& frame) : QDockWidget(&frame), frame_(frame) {
    setObjectName("libraryDock");
    setWindowTitle(tr("Library"));
    pane_ = new LibraryPane(this);
    setWidget(pane_);
    connect(pane_, &LibraryPane::vehicleChosen, this, &LibraryDock::listVehicleTrips);
    connect(pane_, &LibraryPane::selectionChanged, this, &LibraryDock::showChosenRoutes);
    connect(pane_, &LibraryPane::tripActivated, this,
            [this](int position) { playTrip(size_t(position)); });

    showAction_ = new QAction(tr("Library"), this);
    showAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(showAction_, &QAction::triggered, this, &LibraryDock::showLibrary);
    for (QAction* top : frame_.menuBar()->actions())
        if (top->menu() && top->text() == QStringLiteral("&View"))
            top->menu()->addAction(showAction_);
    frame_.addAction(showAction_);
}

LibraryDock::~LibraryDock() = default;

void LibraryDock::setLibraryUrl(const std::string& url) {
    url_ = url;
    storage_.reset();
}

bool LibraryDock::openStorage() {
    try {
        storage_ = openLibraryStorage(url_);
        return true;
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
        return false;
    }
}

void LibraryDock::showLibrary() {
    show();
    raise();
    if (!openStorage()) return;
    try {
        pane_->setVehicles(storage_->vehicles());
        listVehicleTrips();
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
    }
    pane_->tripList()->setFocus();
}

void LibraryDock::listVehicleTrips() {
    if (!storage_) return;
    LibraryScope scope;
    scope.vehicle = pane_->chosenVehicle();
    try {
        pane_->setTrips(storage_->trips(scope));
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
    }
}

void LibraryDock::showChosenRoutes() {
    if (!storage_) return;
    std::vector<std::vector<Waypoint>> routes;
    std::vector<Waypoint> events;
    try {
        for (size_t position : pane_->selectedTrips()) {
            const Trip& trip = pane_->listedTrips()[position];
            routes.push_back(storage_->waypoints(trip.id));
            std::vector<Waypoint> places = eventPlaces(
                storage_->filesBetween(trip.vehicleId, trip.beginMs, trip.endMs), routes.back());
            events.insert(events.end(), places.begin(), places.end());
        }
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
    }
    pane_->setRoutes(std::move(routes), std::move(events));
}

bool LibraryDock::playTrip(size_t position) {
    if (!storage_ || position >= pane_->listedTrips().size()) return false;
    const Trip& trip = pane_->listedTrips()[position];
    std::optional<LibraryFile> file;
    try {
        file = firstRecordingOf(storage_->filesBetween(trip.vehicleId, trip.beginMs, trip.endMs));
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
        return false;
    }
    if (!file) {
        say(tr("The library holds no recording of this trip."));
        return false;
    }
    if (!isRegularFile(file->path())) {
        say(tr("The recordings of this trip are in %1, which cannot be reached now. Connect "
               "that backup and try again.")
                .arg(QString::fromStdString(file->folder)));
        return false;
    }
    if (frame_.cardFolder() != file->folder) frame_.openCard(file->folder);
    return frame_.cardSearch()->showMoment(file->entry(), std::max(trip.beginMs, file->beginMs));
}

void LibraryDock::say(const QString& text) {
    pane_->setStatus(text);
    frame_.statusBar()->showMessage(text);
}

}  // namespace dl
