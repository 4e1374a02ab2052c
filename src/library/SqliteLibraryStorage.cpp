#include "library/SqliteLibraryStorage.h"

#include <QSqlError>

#include "platform/FileSearch.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

// How long a writer waits for another one before giving up.
constexpr int kBusyTimeoutMs = 10 * 60 * 1000;

}  // namespace

SqliteLibraryStorage::SqliteLibraryStorage(const std::string& path) : SqlLibraryStorage("QSQLITE") {
    std::string folder = parentFolderOf(path);
    // A bare file name has no parent folder, so nothing is created; a failed creation throws
    // before any open is tried.
    if (!folder.empty() && !makeFolders(folder))
        throw LibraryError("cannot create the library's folder " + folder);
    database().setDatabaseName(QString::fromStdString(path));
    // 10 * 60 * 1000 = 600000 ms: a writer blocked by another's lock retries for this long before
    // its statement fails.
    database().setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!database().open())
        throw LibraryError("cannot open the library " + path + ": " +
                           database().lastError().text().toStdString());
    // SQLite keeps foreign key enforcement per connection and off by default, so it is switched on
    // at every open.
    run("PRAGMA foreign_keys = ON");
    run("PRAGMA journal_mode = WAL");
    // Searches read many blocks: mapped pages spare a copy of each.
    run("PRAGMA mmap_size = 1073741824");
    migrate();
}

void SqliteLibraryStorage::beginWrite() {
    // Takes the write lock at once, so two writers never both read before writing.
    run("BEGIN IMMEDIATE");
}

QString SqliteLibraryStorage::idColumnType() const {
    return "INTEGER PRIMARY KEY";
}

QString SqliteLibraryStorage::blobColumnType() const {
    return "BLOB";
}

// Each waypoint goes into the R*Tree as a box whose min and max are both its own point, keyed by
// the waypoint's id. The insert and delete triggers keep the index in step without code in the
// base class.
std::vector<QString> SqliteLibraryStorage::placeIndexStatements() const {
    return {
        "CREATE VIRTUAL TABLE waypoint_place USING rtree(id, min_lat, max_lat, min_lon, "
        "max_lon)",
        "CREATE TRIGGER waypoint_placed AFTER INSERT ON waypoint BEGIN INSERT INTO "
        "waypoint_place VALUES (new.id, new.latitude, new.latitude, new.longitude, "
        "new.longitude); END",
        "CREATE TRIGGER waypoint_unplaced AFTER DELETE ON waypoint BEGIN DELETE FROM "
        "waypoint_place WHERE id = old.id; END"};
}

QString SqliteLibraryStorage::waypointsInBoxQuery() const {
    // An overlap test on point boxes is a plain range test on latitude and longitude. Ordering by
    // trip_id hands each trip's waypoints over together.
    return "SELECT w.trip_id, w.latitude, w.longitude FROM waypoint_place p JOIN waypoint w "
           "ON w.id = p.id WHERE p.max_lat >= :minlat AND p.min_lat <= :maxlat AND "
           "p.max_lon >= :minlon AND p.min_lon <= :maxlon ORDER BY w.trip_id";
}

}  // namespace dl
