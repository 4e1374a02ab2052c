/*
 * Connects the library to a PostgreSQL server through the QPSQL driver and upgrades its schema on
 * opening. Writers take one transaction-scoped advisory lock after BEGIN, so two writers on the
 * same database queue instead of interleaving. The generic SQL code builds the schema and place
 * searches from four hooks: the id type, the blob type, a GiST index over each waypoint's point,
 * and a box query that uses that index.
 */
#include "library/PostgresLibraryStorage.h"

#include <QSqlError>

namespace dl {
namespace {

// The advisory lock that every writer of a library holds for its transaction.
constexpr qlonglong kWriterLock = 0x4472697669;

}  // namespace

// A failed open throws with host, port, database and the driver's error text; the password is left
// out of the message.
PostgresLibraryStorage::PostgresLibraryStorage(const PostgresAddress& address)
    : SqlLibraryStorage("QPSQL") {
    database().setHostName(QString::fromStdString(address.host));
    database().setPort(address.port);
    database().setUserName(QString::fromStdString(address.user));
    database().setPassword(QString::fromStdString(address.password));
    database().setDatabaseName(QString::fromStdString(address.database));
    if (!database().open())
        throw LibraryError("cannot open the library on " + address.host + ":" +
                           std::to_string(address.port) + "/" + address.database + ": " +
                           database().lastError().text().toStdString());
    // Keeps PostgreSQL's notices, such as the ones CREATE TABLE IF NOT EXISTS sends for an
    // existing table, out of the driver's output; migrate must run after this and after the
    // connection is open.
    run("SET client_min_messages = warning");
    migrate();
}

// The advisory lock is taken inside the transaction, so PostgreSQL releases it at COMMIT or
// ROLLBACK and a second writer waits at this SELECT until then.
void PostgresLibraryStorage::beginWrite() {
    run("BEGIN");
    run("SELECT pg_advisory_xact_lock(:lock)", {{"lock", kWriterLock}});
}

QString PostgresLibraryStorage::idColumnType() const {
    return "BIGSERIAL PRIMARY KEY";
}

QString PostgresLibraryStorage::blobColumnType() const {
    return "BYTEA";
}

// Each waypoint is indexed as a zero-size box at its point, with longitude as x and latitude as y.
std::vector<QString> PostgresLibraryStorage::placeIndexStatements() const {
    return {
        "CREATE INDEX waypoint_place ON waypoint USING gist "
        "(box(point(longitude, latitude), point(longitude, latitude)))"};
}

// The WHERE clause repeats the indexed expression so the GiST index can serve the && overlap test;
// ordering by trip_id groups each trip's rows, which tripsNear needs to skip repeats.
QString PostgresLibraryStorage::waypointsInBoxQuery() const {
    return "SELECT w.trip_id, w.latitude, w.longitude FROM waypoint w WHERE "
           "box(point(w.longitude, w.latitude), point(w.longitude, w.latitude)) && "
           "box(point(:minlon, :minlat), point(:maxlon, :maxlat)) ORDER BY w.trip_id";
}

}  // namespace dl
