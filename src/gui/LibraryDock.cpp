/*
 * Runs the trip library dock: it opens a library storage from the stored url on the window thread,
 * fills the pane with vehicles and trips, and draws the chosen trips' routes with the places their
 * event recordings began. It also plays a trip by opening the card folder that holds it and
 * seeking the card search to its start, and removes trips or a vehicle inside a write transaction
 * once the user agrees. An import runs on a std::thread with a storage connection of its own;
 * progress reaches the pane through a DialogWorkerHost, and the thread writes its result into an
 * ImportOutcome. finishImport, queued onto the window thread, joins the thread before reading that
 * outcome. setLibraryUrl drops the storage and showLibrary opens it again, so until then the
 * handlers that need it return at once.
 */
#include "gui/LibraryDock.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <algorithm>
#include <set>

#include "control/device/DialogWorkerHost.h"
#include "control/library/LibraryPane.h"
#include "control/library/RouteView.h"
#include "gui/CMainFrame.h"
#include "gui/CardSearchDock.h"
#include "library/LibraryImport.h"
#include "library/LibraryRemoval.h"
#include "mapcore/MapPageFiles.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

// The recording a trip is played from: the first camera file of its start, else its log.
std::optional<LibraryFile> firstRecordingOf(const std::vector<LibraryFile>& files) {
    // Returns at the first Video file in list order; a Log is only remembered, and only the first
    // one, for when no video follows. Example: [Log A, Video B, Log C] gives B, [Log A, Log C]
    // gives A, and an empty list gives nullopt.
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
    // Start times in whole seconds already placed, so camera files of one recording that begin in
    // the same second give one place. Example: beginMs 12340 and 12999 both count as second 12,
    // while 13000 adds a new place.
    std::set<int64_t> seconds;
    for (const LibraryFile& file : files) {
        if (file.kind != SourceKind::Video || !file.event || route.empty()) continue;
        if (!seconds.insert(file.beginMs / 1000).second) continue;
        // lower_bound needs the route sorted by timeMs ascending; it finds the first waypoint at
        // or after the recording's start.
        auto after = std::lower_bound(
            route.begin(), route.end(), file.beginMs,
            [](const Waypoint& point, int64_t timeMs) { return point.timeMs < timeMs; });
        // Steps back to the earlier waypoint when the start is past the last one, or when the
        // earlier one is strictly nearer; a tie keeps the later one. Example: with waypoints at
        // 1000 and 3000, a start of 1800 gives 1000 (800 < 1200), 2000 gives 3000, 5000 gives 3000
        // and 500 gives 1000.
        if (after == route.end() || (after != route.begin() && file.beginMs - (after - 1)->timeMs <
                                                                   after->timeMs - file.beginMs))
            --after;
        places.push_back(*after);
    }
    return places;
}

// Result codes the import thread hands to host->finished and finishImport reads; the thread starts
// from kImportFailed, so an exception leaves that code.
constexpr int kImportDone = 1;
constexpr int kImportCancelled = 2;
constexpr int kImportFailed = 3;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Filled by the import thread and read by finishImport only after the thread has been joined;
// error is set only when a LibraryError was caught.
struct LibraryDock::ImportOutcome {
    std::optional<ImportResult> result;
    std::string error;
};

LibraryDock::LibraryDock(CMainFrame& frame) : QDockWidget(&frame), frame_(frame) {
    setObjectName("libraryDock");
    setWindowTitle(tr("Library"));
    pane_ = new LibraryPane(this);
    setWidget(pane_);
    connect(pane_, &LibraryPane::vehicleChosen, this, &LibraryDock::listVehicleTrips);
    connect(pane_, &LibraryPane::selectionChanged, this, &LibraryDock::showChosenRoutes);
    // The pane gives an int; a negative position becomes a huge size_t, which playTrip's bound
    // check turns away.
    connect(pane_, &LibraryPane::tripActivated, this,
            [this](int position) { playTrip(size_t(position)); });
    connect(pane_, &LibraryPane::importRequested, this, [this] { importFolder(); });
    connect(pane_, &LibraryPane::cancelRequested, this, &LibraryDock::stopImport);
    connect(pane_, &LibraryPane::placeChanged, this, &LibraryDock::listVehicleTrips);
    connect(pane_, &LibraryPane::removeRequested, this, &LibraryDock::removeChosen);

    showAction_ = new QAction(tr("Library"), this);
    showAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(showAction_, &QAction::triggered, this, &LibraryDock::showLibrary);
    // The action joins only a top-level menu whose text is exactly "&View"; adding it to the frame
    // as well keeps Ctrl+J working when no such menu is found.
    for (QAction* top : frame_.menuBar()->actions())
        if (top->menu() && top->text() == QStringLiteral("&View"))
            top->menu()->addAction(showAction_);
    frame_.addAction(showAction_);
}

// Asks a running import to stop, then waits for it, so the thread ends before the host and outcome
// it writes through are destroyed.
LibraryDock::~LibraryDock() {
    stopImport();
    if (importer_.joinable()) importer_.join();
}

// With storage_ cleared, listing, routes, playing and removal do nothing until showLibrary opens
// the new url.
void LibraryDock::setLibraryUrl(const std::string& url) {
    url_ = url;
    storage_.reset();
}

// When opening throws, the assignment never happens and storage_ keeps what it held; the error
// goes to the status lines.
bool LibraryDock::openStorage() {
    try {
        storage_ = openLibraryStorage(url_);
        return true;
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
        return false;
    }
}

// Opens the storage anew on every call, replacing any earlier connection, so writes made elsewhere
// (the import's own connection, removals) are seen.
void LibraryDock::showLibrary() {
    show();
    raise();
    showOfflineMap();
    if (!openStorage()) return;
    try {
        pane_->setVehicles(storage_->vehicles());
        listVehicleTrips();
    } catch (const LibraryError& error) {
        say(QString::fromStdString(error.what()));
    }
    pane_->tripList()->setFocus();
}

void LibraryDock::showOfflineMap() {
    const std::string& file = frame_.context().settings.offlineMapFile;
    // The tiles are opened again only when the setting differs from the file last shown.
    if (file == offlineMapFile_) return;
    offlineMapFile_ = file;
    pane_->routeView()->setTiles(openOfflineMap(file).file);
}

// A library error leaves the pane's trip list as it was and is reported.
void LibraryDock::listVehicleTrips() {
    if (!storage_) return;
    LibraryScope scope;
    scope.vehicle = pane_->chosenVehicle();
    scope.near = pane_->place();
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
    // A library error stops the loop, but the routes and places gathered up to then are still
    // handed to the pane.
    try {
        for (size_t position : pane_->selectedTrips()) {
            const Trip& trip = pane_->listedTrips()[position];
            routes.push_back(storage_->waypoints(trip.id));
            // Each trip's event places are matched against the route just read for that trip.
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
    // Checked in this order: a recording exists, its file can be reached, and only then is the
    // card folder switched.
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
    // Seeks to the later of trip start and file start. Example: a file starting 5 s before the
    // trip starts at the trip's start, and a file starting after it starts at its own beginning.
    return frame_.cardSearch()->showMoment(file->entry(), std::max(trip.beginMs, file->beginMs));
}

void LibraryDock::importFolder(std::optional<std::string> folder) {
    // Only one import at a time: importing() stays true until finishImport has joined the thread.
    if (importing()) return;
    if (!folder)
        folder = frame_.prompts().chooseFolder(tr("Import card or backup").toStdString(),
                                               frame_.cardFolder());
    if (!folder) return;
    ImportOptions options;
    options.vehicle = pane_->chosenVehicle().value_or(fileNameOf(*folder));
    // Vehicle name: the chosen vehicle, else the folder's name, else "vehicle".
    if (options.vehicle.empty()) options.vehicle = "vehicle";
    options.mapType = frame_.context().settings.mapType;
    host_ = std::make_unique<DialogWorkerHost>();
    connect(host_.get(), &DialogWorkerHost::progressRange, pane_,
            &LibraryPane::setImportProgressRange);
    connect(host_.get(), &DialogWorkerHost::progressPos, pane_, &LibraryPane::setImportProgress);
    // workerFinished is emitted on the import thread; queuing it runs finishImport on the window
    // thread, which joins the import thread (a thread cannot join itself).
    connect(host_.get(), &DialogWorkerHost::workerFinished, this, &LibraryDock::finishImport,
            Qt::QueuedConnection);
    outcome_ = std::make_unique<ImportOutcome>();
    pane_->setImporting(true);
    say(tr("Importing %1 as %2…").arg(q(*folder), q(options.vehicle)));
    // The thread copies the url and options; host and outcome are raw pointers whose objects the
    // dock keeps until finishImport has joined.
    importer_ = std::thread(
        [url = url_, root = *folder, options, host = host_.get(), outcome = outcome_.get()] {
            int code = kImportFailed;
            try {
                // A storage of its own, since storage_ belongs to the window thread.
                std::unique_ptr<LibraryStorage> storage = openLibraryStorage(url);
                outcome->result = importCard(*storage, root, options, *host);
                // An empty result from importCard counts as cancelled.
                code = outcome->result ? kImportDone : kImportCancelled;
            } catch (const LibraryError& error) {
                outcome->error = error.what();
            }
            host->finished(code);
        });
}

void LibraryDock::stopImport() {
    // Only asks the host to cancel; the thread still ends through host->finished, and finishImport
    // runs as usual.
    if (host_) host_->requestCancel();
}

void LibraryDock::finishImport(int code) {
    // Joining first means the thread has finished writing the outcome; afterwards importing() is
    // false, so a new import may start.
    if (importer_.joinable()) importer_.join();
    pane_->setImporting(false);
    std::unique_ptr<ImportOutcome> outcome = std::move(outcome_);
    host_.reset();
    if (code == kImportCancelled) {
        say(tr("The import was cancelled; nothing was kept."));
        return;
    }
    if (code != kImportDone || !outcome || !outcome->result) {
        say(q(outcome ? outcome->error : std::string()));
        return;
    }
    const ImportResult& result = *outcome->result;
    // Reopens the library so the trips written through the import's connection are listed.
    showLibrary();
    say(tr("Imported %1: %2 new files, %3 known, %4 trips")
            .arg(q(result.vehicle))
            .arg(result.newFiles)
            .arg(result.knownFiles)
            .arg(result.trips.size()));
}

void LibraryDock::removeChosen() {
    // Refused while an import runs; selected trips take precedence, and the vehicle is removed
    // only when no trip is selected.
    if (!storage_ || importing()) return;
    std::vector<Trip> trips;
    for (size_t position : pane_->selectedTrips())
        trips.push_back(pane_->listedTrips()[position]);
    std::optional<std::string> vehicle = pane_->chosenVehicle();
    if (trips.empty() && !vehicle) {
        say(tr("Choose the trips or the vehicle to remove."));
        return;
    }
    QString question =
        trips.empty()
            ? tr("Remove %1 and everything recorded of it from the library?").arg(q(*vehicle))
            : tr("Remove %n trip(s) and the recordings that hold no other trip from the "
                 "library?",
                 nullptr, int(trips.size()));
    question += " " + tr("Files the library copied stay on the disk.");
    PromptText asked = PromptText::formatted(
        trips.empty() ? "LibraryRemoveVehicle" : "LibraryRemoveTrips", question.toStdString());
    if (!accepted(frame_.prompts().ask(Buttons::YesNo, windowTitle().toStdString(), asked))) return;
    try {
        if (trips.empty())
            removeVehicle(*vehicle);
        else
            removeTrips(trips);
    } catch (const LibraryError& error) {
        say(q(error.what()));
    }
}

// Every trip is removed inside one transaction whose commit is reached only when no removal threw;
// a trip for which nullopt comes back adds nothing to the totals.
void LibraryDock::removeTrips(const std::vector<Trip>& trips) {
    RemovalResult total;
    {
        WriteTransaction write(*storage_);
        for (const Trip& trip : trips)
            if (std::optional<RemovalResult> removed = removeTripFromLibrary(*storage_, trip.id)) {
                total.trips += removed->trips;
                total.files += removed->files;
            }
        write.commit();
    }
    showLibrary();
    say(tr("Removed %1 trip(s) and %2 file(s) from the library.")
            .arg(total.trips)
            .arg(total.files));
}

void LibraryDock::removeVehicle(const std::string& name) {
    {
        // A throw from removeVehicle skips the commit and goes on to removeChosen's catch.
        WriteTransaction write(*storage_);
        storage_->removeVehicle(name);
        write.commit();
    }
    showLibrary();
    say(tr("Removed %1 from the library.").arg(q(name)));
}

// Each message goes both to the pane's own status line and to the main window's status bar.
void LibraryDock::say(const QString& text) {
    pane_->setStatus(text);
    frame_.statusBar()->showMessage(text);
}

}  // namespace dl
