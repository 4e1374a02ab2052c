/*
 * Stores the library (vehicles, card imports, copied files, telemetry blocks, trips and waypoints)
 * in an SQL database through one Qt SQL connection per object. Subclasses pick the driver and
 * supply column types, place-index statements and the place box query, which this code fills into
 * the shared schema. Statements go through run, which keeps prepared queries cached by their text
 * and finishes any open one first, or through runDirectly for statements without bound values; a
 * returned query is only good until the next statement. migrate brings the schema up to the newest
 * version inside one write transaction, and files stay while some import holds them through
 * import_file.
 */
#include "library/SqlLibraryStorage.h"

#include <QByteArray>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "cardsearch/SecondsCoding.h"
#include "library/GeoDistance.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string s(const QVariant& value) {
    return value.toString().toStdString();
}

// The counter gives each storage its own Qt connection name, so several libraries can be open at
// once without sharing or replacing a connection.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("drivlook-library-%1").arg(counter.fetch_add(1));
}

// The schema of each version, with {id} and {blob} standing for the backend's types.
const std::vector<std::vector<const char*>>& migrations() {
    // Entry n holds the statements that lift a library from version n to n+1, so the number of
    // entries is the newest schema version; entries must only ever be appended.
    static const std::vector<std::vector<const char*>> list = {
        {
            "CREATE TABLE vehicle (id {id}, name TEXT NOT NULL UNIQUE)",
            "CREATE TABLE card_import (id {id}, "
            "vehicle_id BIGINT NOT NULL REFERENCES vehicle(id) ON DELETE CASCADE, "
            "source_folder TEXT NOT NULL, copy_folder TEXT NOT NULL, imported_at_ms BIGINT NOT "
            "NULL, settings TEXT NOT NULL, version_info TEXT NOT NULL, clock_measured INTEGER "
            "NOT NULL, clock_zone_minutes INTEGER NOT NULL, clock_error_ms BIGINT NOT NULL, "
            "new_files INTEGER NOT NULL DEFAULT 0, known_files INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE file (id {id}, sha256 TEXT NOT NULL UNIQUE, index_sha256 TEXT NOT NULL, "
            "vehicle_id BIGINT NOT NULL REFERENCES vehicle(id) ON DELETE CASCADE, "
            "import_id BIGINT NOT NULL REFERENCES card_import(id) ON DELETE CASCADE, "
            "kind INTEGER NOT NULL, channel INTEGER NOT NULL, event INTEGER NOT NULL, "
            "begin_ms BIGINT NOT NULL, end_ms BIGINT NOT NULL, size_bytes BIGINT NOT NULL, "
            "folder TEXT NOT NULL, relative_path TEXT NOT NULL, index_relative_path TEXT NOT NULL)",
            "CREATE INDEX file_time ON file (vehicle_id, begin_ms)",
            "CREATE INDEX file_import ON file (import_id)",
            "CREATE TABLE telemetry_block (vehicle_id BIGINT NOT NULL REFERENCES vehicle(id) ON "
            "DELETE CASCADE, begin_second BIGINT NOT NULL, max_accel_centig INTEGER NOT NULL, "
            "max_speed_kmh INTEGER NOT NULL, signal_bits INTEGER NOT NULL, gps_lost INTEGER NOT "
            "NULL, min_lat DOUBLE PRECISION, max_lat DOUBLE PRECISION, min_lon DOUBLE "
            "PRECISION, max_lon DOUBLE PRECISION, data {blob} NOT NULL, "
            "PRIMARY KEY (vehicle_id, begin_second))",
            "CREATE TABLE trip (id {id}, "
            "vehicle_id BIGINT NOT NULL REFERENCES vehicle(id) ON DELETE CASCADE, "
            "begin_ms BIGINT NOT NULL, end_ms BIGINT NOT NULL, distance_m DOUBLE PRECISION NOT "
            "NULL, top_speed_kmh DOUBLE PRECISION NOT NULL)",
            "CREATE INDEX trip_vehicle_time ON trip (vehicle_id, begin_ms)",
            "CREATE INDEX trip_time ON trip (begin_ms)",
            "CREATE TABLE waypoint (id {id}, "
            "trip_id BIGINT NOT NULL REFERENCES trip(id) ON DELETE CASCADE, "
            "time_ms BIGINT NOT NULL, latitude DOUBLE PRECISION NOT NULL, "
            "longitude DOUBLE PRECISION NOT NULL, speed_kmh DOUBLE PRECISION NOT NULL)",
            "CREATE INDEX waypoint_trip ON waypoint (trip_id, time_ms)",
            "{place-index}",
        },
        {
            // Every import that holds a file, and where: a file stays in the library while
            // some import holds it.
            "CREATE TABLE import_file (import_id BIGINT NOT NULL REFERENCES card_import(id) "
            "ON DELETE CASCADE, file_id BIGINT NOT NULL REFERENCES file(id) ON DELETE CASCADE, "
            "folder TEXT NOT NULL, relative_path TEXT NOT NULL, index_relative_path TEXT NOT "
            "NULL, PRIMARY KEY (import_id, file_id))",
            "CREATE INDEX import_file_file ON import_file (file_id)",
            "INSERT INTO import_file (import_id, file_id, folder, relative_path, "
            "index_relative_path) SELECT import_id, id, folder, relative_path, "
            "index_relative_path FROM file",
        },
    };
    return list;
}

// Column order follows kTripColumns; the eighth column, the event count, only exists when
// kTripEvents was added, otherwise trip.events keeps its default.
Trip tripOf(const QSqlQuery& query) {
    Trip trip;
    trip.id = query.value(0).toLongLong();
    trip.vehicleId = query.value(1).toLongLong();
    trip.vehicle = s(query.value(2));
    trip.beginMs = query.value(3).toLongLong();
    trip.endMs = query.value(4).toLongLong();
    trip.distanceM = query.value(5).toDouble();
    trip.topSpeedKmh = query.value(6).toDouble();
    if (query.record().count() > 7) trip.events = query.value(7).toInt();
    return trip;
}

const char* const kFileColumns =
    "SELECT sha256, index_sha256, kind, channel, event, begin_ms, end_ms, size_bytes, folder, "
    "relative_path, index_relative_path";

std::vector<LibraryFile> filesOf(QSqlQuery& query) {
    std::vector<LibraryFile> files;
    while (query.next()) {
        LibraryFile file;
        file.sha256 = s(query.value(0));
        file.indexSha256 = s(query.value(1));
        file.kind = SourceKind(query.value(2).toInt());
        file.channel = query.value(3).toInt();
        file.event = query.value(4).toInt() != 0;
        file.beginMs = query.value(5).toLongLong();
        file.endMs = query.value(6).toLongLong();
        file.sizeBytes = query.value(7).toLongLong();
        file.folder = s(query.value(8));
        file.relativePath = s(query.value(9));
        file.indexRelativePath = s(query.value(10));
        files.push_back(std::move(file));
    }
    return files;
}

// Blocks are stored compressed with qCompress; a block that fails to decode throws instead of
// returning partial seconds.
std::vector<TelemetrySecond> secondsOf(const QByteArray& data) {
    QByteArray bytes = qUncompress(data);
    std::optional<std::vector<TelemetrySecond>> seconds =
        decodeSeconds(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!seconds) throw LibraryError("library: damaged telemetry");
    return std::move(*seconds);
}

const char* const kImportColumns =
    "SELECT i.id, i.vehicle_id, v.name, i.source_folder, i.copy_folder, i.imported_at_ms, "
    "i.clock_measured, i.clock_zone_minutes, i.clock_error_ms, i.new_files, i.known_files "
    "FROM card_import i JOIN vehicle v ON v.id = i.vehicle_id";

// Imports without their settings texts (what lists and removals need).
std::vector<LibraryImport> importsOf(QSqlQuery& query) {
    std::vector<LibraryImport> list;
    while (query.next()) {
        LibraryImport import;
        import.id = query.value(0).toLongLong();
        import.vehicleId = query.value(1).toLongLong();
        import.vehicle = s(query.value(2));
        import.sourceFolder = s(query.value(3));
        import.copyFolder = s(query.value(4));
        import.importedAtMs = query.value(5).toLongLong();
        import.clockMeasured = query.value(6).toInt() != 0;
        import.clockZoneMinutes = query.value(7).toInt();
        import.clockErrorMs = query.value(8).toLongLong();
        import.newFiles = query.value(9).toInt();
        import.knownFiles = query.value(10).toInt();
        list.push_back(std::move(import));
    }
    return list;
}

const char* const kTripColumns =
    "SELECT t.id, t.vehicle_id, v.name, t.begin_ms, t.end_ms, t.distance_m, t.top_speed_kmh";

// Event recordings during a trip: one per recording, whatever its cameras.
const char* const kTripEvents =
    "(SELECT COUNT(DISTINCT f.begin_ms / 1000) FROM file f WHERE f.vehicle_id = t.vehicle_id "
    "AND f.event = 1 AND f.kind = 1 AND f.begin_ms <= t.end_ms AND f.begin_ms >= t.begin_ms - "
    "7200000 AND f.end_ms >= t.begin_ms)";

}  // namespace

// With the two migration lists above this is 2.
int LibraryStorage::currentSchemaVersion() {
    return int(migrations().size());
}

SqlLibraryStorage::SqlLibraryStorage(const QString& driver)
    : connectionName_(nextConnectionName()) {
    // addDatabase registers the connection under the fresh name; an invalid result means the Qt
    // plugin for the driver is not there, and the message names the package to install.
    database_ = QSqlDatabase::addDatabase(driver, connectionName_);
    if (!database_.isValid())
        throw LibraryError("the Qt SQL driver " + driver.toStdString() +
                           " is not installed (Debian: libqt6sql6-" +
                           (driver == "QPSQL" ? "psql" : "sqlite") + ")");
}

// Every query is dropped and database_ is emptied before removeDatabase, so no query or handle
// still uses the connection when Qt removes it.
SqlLibraryStorage::~SqlLibraryStorage() {
    prepared_.clear();
    direct_.reset();
    database_.close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlQuery& SqlLibraryStorage::run(const QString& sql, Bindings values) {
    // One statement open at a time: a statement left open would keep SQLite's reading of
    // the library at the moment it ran.
    for (auto& [text, open] : prepared_)
        if (open->isActive()) open->finish();
    // Statements without values skip the cache, see runDirectly.
    if (values.size() == 0) return runDirectly(sql);
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        // When the cache is full it is emptied as a whole, not pruned; this destroys every cached
        // query, so a reference returned by an earlier run is then dangling.
        if (prepared_.size() >= kPreparedKept) prepared_.clear();
        auto fresh = std::make_unique<QSqlQuery>(database_);
        fresh->setForwardOnly(true);
        if (!fresh->prepare(sql))
            throw LibraryError("library: " + fresh->lastError().text().toStdString());
        found = prepared_.emplace(sql, std::move(fresh)).first;
    }
    QSqlQuery& query = *found->second;
    // Names are stored without their colon; "name" binds to :name in the SQL text.
    for (const auto& [name, value] : values)
        query.bindValue(QString(":") + name, value);
    if (!query.exec()) throw LibraryError("library: " + query.lastError().text().toStdString());
    return query;
}

// Statements without values run as they are: PostgreSQL prepares only queries and changes
// of rows (not BEGIN, SET or CREATE), and statements built with their values inline would
// fill the cache.
QSqlQuery& SqlLibraryStorage::runDirectly(const QString& sql) {
    // Replacing direct_ destroys the previous direct query, so its rows must be read before the
    // next runDirectly.
    direct_ = std::make_unique<QSqlQuery>(database_);
    direct_->setForwardOnly(true);
    if (!direct_->exec(sql))
        throw LibraryError("library: " + direct_->lastError().text().toStdString());
    return *direct_;
}

int64_t SqlLibraryStorage::runReturningId(const QString& sql, Bindings values) {
    // Both backends accept INSERT ... RETURNING id, which hands back the new row's id as a one-row
    // result.
    QSqlQuery& query = run(sql + " RETURNING id", values);
    if (!query.next()) throw LibraryError("library: no id returned");
    return query.value(0).toLongLong();
}

std::vector<QString> SqlLibraryStorage::schemaStatements(int version) const {
    std::vector<QString> statements;
    // Versions count from 1, so version 2 reads migrations()[1]; a place-index marker expands to
    // however many statements the backend gives, possibly none.
    for (const char* text : migrations()[size_t(version - 1)]) {
        QString statement = text;
        if (statement == "{place-index}") {
            for (const QString& place : placeIndexStatements())
                statements.push_back(place);
            continue;
        }
        statement.replace("{id}", idColumnType()).replace("{blob}", blobColumnType());
        statements.push_back(statement);
    }
    return statements;
}

void SqlLibraryStorage::migrate() {
    WriteTransaction write(*this);
    // The table is created on every opening so schemaVersion can read it even in an empty
    // database.
    run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // In a new library MAX over no rows gives one row holding NULL, which toInt turns into 0, so
    // the loop below runs versions 1 and 2; a library at version 1 runs only version 2's
    // statements.
    int version = schemaVersion();
    if (version > currentSchemaVersion())
        throw LibraryError("the library was written by a newer Drivlook (schema version " +
                           std::to_string(version) + ")");
    for (int next = version + 1; next <= currentSchemaVersion(); ++next) {
        for (const QString& statement : schemaStatements(next))
            run(statement);
        // The table holds a single row: it is cleared before each version is recorded, and each
        // version's statements and its number run in the same transaction.
        run("DELETE FROM schema_version");
        run("INSERT INTO schema_version (version) VALUES (:version)", {{"version", next}});
    }
    // Nothing of the upgrade is committed until every pending version has run.
    write.commit();
}

int SqlLibraryStorage::schemaVersion() {
    QSqlQuery& query = run("SELECT MAX(version) FROM schema_version");
    return query.next() ? query.value(0).toInt() : 0;
}

void SqlLibraryStorage::commit() {
    run("COMMIT");
}

void SqlLibraryStorage::rollback() {
    // A query of its own, not run: rollback must not throw, so its failure is ignored, and it must
    // not finish or replace queries a caller is still reading.
    QSqlQuery query(database_);
    query.exec("ROLLBACK");
}

int64_t SqlLibraryStorage::vehicleId(const std::string& name) {
    // Looks the name up first and inserts only when it is missing; the name column is UNIQUE.
    if (std::optional<int64_t> id = findVehicle(name)) return *id;
    return runReturningId("INSERT INTO vehicle (name) VALUES (:name)", {{"name", q(name)}});
}

std::optional<int64_t> SqlLibraryStorage::findVehicle(const std::string& name) {
    QSqlQuery& query = run("SELECT id FROM vehicle WHERE name = :name", {{"name", q(name)}});
    if (!query.next()) return std::nullopt;
    return query.value(0).toLongLong();
}

std::vector<LibraryVehicle> SqlLibraryStorage::vehicles(bool withTotals) {
    if (!withTotals) {
        QSqlQuery& names = run("SELECT id, name FROM vehicle ORDER BY name");
        std::vector<LibraryVehicle> list;
        while (names.next()) {
            LibraryVehicle vehicle;
            vehicle.id = names.value(0).toLongLong();
            vehicle.name = s(names.value(1));
            list.push_back(vehicle);
        }
        return list;
    }
    // Each total is its own subquery per vehicle, so a vehicle without trips or files still gets a
    // row.
    QSqlQuery& query =
        run("SELECT v.id, v.name, (SELECT COUNT(*) FROM trip t WHERE t.vehicle_id = v.id), "
            "(SELECT COUNT(*) FROM file f WHERE f.vehicle_id = v.id), "
            "(SELECT SUM(t.distance_m) FROM trip t WHERE t.vehicle_id = v.id), "
            "(SELECT MIN(t.begin_ms) FROM trip t WHERE t.vehicle_id = v.id), "
            "(SELECT MAX(t.end_ms) FROM trip t WHERE t.vehicle_id = v.id) "
            "FROM vehicle v ORDER BY v.name");
    std::vector<LibraryVehicle> list;
    while (query.next()) {
        LibraryVehicle vehicle;
        vehicle.id = query.value(0).toLongLong();
        vehicle.name = s(query.value(1));
        vehicle.trips = query.value(2).toInt();
        vehicle.files = query.value(3).toInt();
        // SUM over no trips is NULL, which reads as 0 metres; firstMs and lastMs below stay unset
        // in that case.
        vehicle.distanceM = query.value(4).toDouble();
        if (!query.value(5).isNull()) vehicle.firstMs = query.value(5).toLongLong();
        if (!query.value(6).isNull()) vehicle.lastMs = query.value(6).toLongLong();
        list.push_back(vehicle);
    }
    return list;
}

bool SqlLibraryStorage::removeVehicle(const std::string& name) {
    std::optional<int64_t> id = findVehicle(name);
    if (!id) return false;
    // Children first: the place index follows the waypoints it indexes.
    run("DELETE FROM waypoint WHERE trip_id IN (SELECT id FROM trip WHERE vehicle_id = :v)",
        {{"v", qlonglong(*id)}});
    // Each table is cleared before the tables it references: trips after their waypoints, files
    // before card_import, and the vehicle last.
    for (const char* table : {"trip", "telemetry_block", "file", "card_import"})
        run(QString("DELETE FROM %1 WHERE vehicle_id = :v").arg(table), {{"v", qlonglong(*id)}});
    run("DELETE FROM vehicle WHERE id = :v", {{"v", qlonglong(*id)}});
    return true;
}

int64_t SqlLibraryStorage::addImport(const LibraryImport& import) {
    // new_files and known_files start at their column default of 0 and are filled in later through
    // setImportCounts.
    return runReturningId(
        "INSERT INTO card_import (vehicle_id, source_folder, copy_folder, imported_at_ms, "
        "settings, version_info, clock_measured, clock_zone_minutes, clock_error_ms) VALUES "
        "(:vehicle, :source, :copy, :at, :settings, :version, :measured, :zone, :error)",
        {{"vehicle", qlonglong(import.vehicleId)},
         {"source", q(import.sourceFolder)},
         {"copy", q(import.copyFolder)},
         {"at", qlonglong(import.importedAtMs)},
         {"settings", q(import.settingsText)},
         {"version", q(import.versionText)},
         {"measured", import.clockMeasured ? 1 : 0},
         {"zone", import.clockZoneMinutes},
         {"error", qlonglong(import.clockErrorMs)}});
}

std::vector<LibraryImport> SqlLibraryStorage::imports(const std::optional<std::string>& vehicle) {
    QString sql = QString(kImportColumns) + (vehicle ? " WHERE v.name = :name" : "") +
                  " ORDER BY i.imported_at_ms, i.id";
    // Only the filtered form has a value to bind; the unfiltered form runs directly.
    return importsOf(vehicle ? run(sql, {{"name", q(*vehicle)}}) : run(sql));
}

std::optional<LibraryImport> SqlLibraryStorage::findImport(int64_t importId) {
    std::vector<LibraryImport> found = importsOf(
        run(QString(kImportColumns) + " WHERE i.id = :id", {{"id", qlonglong(importId)}}));
    if (found.empty()) return std::nullopt;
    return found.front();
}

// Returns the files only this import held, read before they are deleted, so the caller learns
// which copies no longer belong to the library.
std::vector<LibraryFile> SqlLibraryStorage::removeImport(int64_t importId) {
    // Each placeholder once per statement: both drivers then bind them alike.
    Bindings import = {{"id", qlonglong(importId)}, {"other", qlonglong(importId)}};
    // A file counts as held elsewhere when some import_file row for it names another import.
    const QString heldElsewhere =
        "EXISTS (SELECT 1 FROM import_file h WHERE h.file_id = file.id AND h.import_id <> "
        ":other)";
    const QString onlyHere =
        " FROM file WHERE id IN (SELECT file_id FROM import_file WHERE import_id = :id) AND NOT " +
        heldElsewhere;
    std::vector<LibraryFile> files =
        filesOf(run(QString(kFileColumns) + onlyHere + " ORDER BY begin_ms", import));
    // Files another import holds too are kept, where that import found them.
    run("UPDATE file SET (import_id, folder, relative_path, index_relative_path) = (SELECT "
        "h.import_id, h.folder, h.relative_path, h.index_relative_path FROM import_file h WHERE "
        "h.file_id = file.id AND h.import_id <> :id ORDER BY h.import_id LIMIT 1) WHERE "
        "import_id = :other AND EXISTS (SELECT 1 FROM import_file h WHERE h.file_id = file.id "
        "AND h.import_id <> :elsewhere)",
        {{"id", qlonglong(importId)},
         {"other", qlonglong(importId)},
         {"elsewhere", qlonglong(importId)}});
    // Uses the same held-elsewhere test as the SELECT above, so exactly the returned files are
    // deleted.
    run("DELETE" + onlyHere, import);
    run("DELETE FROM card_import WHERE id = :id", {{"id", qlonglong(importId)}});
    return files;
}

void SqlLibraryStorage::setImportCounts(int64_t importId, int newFiles, int knownFiles) {
    run("UPDATE card_import SET new_files = :new, known_files = :known WHERE id = :id",
        {{"new", newFiles}, {"known", knownFiles}, {"id", qlonglong(importId)}});
}

bool SqlLibraryStorage::hasFile(const std::string& sha256) {
    return run("SELECT 1 FROM file WHERE sha256 = :sha", {{"sha", q(sha256)}}).next();
}

void SqlLibraryStorage::addFileHolder(int64_t importId, const LibraryFile& file) {
    // The holder row is built from the stored file found by sha256: an unknown hash inserts
    // nothing, and a pair already recorded is skipped by ON CONFLICT DO NOTHING.
    run("INSERT INTO import_file (import_id, file_id, folder, relative_path, "
        "index_relative_path) SELECT :import, id, :folder, :path, :ipath FROM file WHERE "
        "sha256 = :sha ON CONFLICT DO NOTHING",
        {{"import", qlonglong(importId)},
         {"folder", q(file.folder)},
         {"path", q(file.relativePath)},
         {"ipath", q(file.indexRelativePath)},
         {"sha", q(file.sha256)}});
}

void SqlLibraryStorage::addFile(int64_t vehicleId, int64_t importId, const LibraryFile& file) {
    // sha256 is UNIQUE, so adding a file already in the library fails and run throws; the holder
    // row is only written after the file row exists.
    run("INSERT INTO file (sha256, index_sha256, vehicle_id, import_id, kind, channel, event, "
        "begin_ms, end_ms, size_bytes, folder, relative_path, index_relative_path) VALUES "
        "(:sha, :isha, :vehicle, :import, :kind, :channel, :event, :begin, :end, :size, "
        ":folder, :path, :ipath)",
        {{"sha", q(file.sha256)},
         {"isha", q(file.indexSha256)},
         {"vehicle", qlonglong(vehicleId)},
         {"import", qlonglong(importId)},
         {"kind", int(file.kind)},
         {"channel", file.channel},
         {"event", file.event ? 1 : 0},
         {"begin", qlonglong(file.beginMs)},
         {"end", qlonglong(file.endMs)},
         {"size", qlonglong(file.sizeBytes)},
         {"folder", q(file.folder)},
         {"path", q(file.relativePath)},
         {"ipath", q(file.indexRelativePath)}});
    addFileHolder(importId, file);
}

std::vector<LibraryFile> SqlLibraryStorage::filesBetween(int64_t vehicleId, int64_t fromMs,
                                                         int64_t toMs) {
    // A file overlaps the window when it begins by toMs and ends at or after fromMs; the extra
    // lower bound of fromMs minus kMaxRecordingSpanMs lets the (vehicle_id, begin_ms) index limit
    // the scan. For example, with a window of 10,000 to 20,000 ms, a file running from 9,000 to
    // 12,000 ms is returned.
    return filesOf(run(QString(kFileColumns) +
                           " FROM file WHERE vehicle_id = :v AND begin_ms <= :to AND begin_ms "
                           ">= :earliest AND end_ms >= :from ORDER BY begin_ms, kind, channel",
                       {{"v", qlonglong(vehicleId)},
                        {"to", qlonglong(toMs)},
                        {"earliest", qlonglong(fromMs - kMaxRecordingSpanMs)},
                        {"from", qlonglong(fromMs)}}));
}

void SqlLibraryStorage::removeFile(const std::string& sha256) {
    run("DELETE FROM file WHERE sha256 = :sha", {{"sha", q(sha256)}});
}

std::vector<LibraryFile> SqlLibraryStorage::recordingsAround(
    int64_t vehicleId, const std::vector<std::pair<int64_t, int64_t>>& stretchesMs) {
    // Stretches that overlap once widened by the longest file are asked for together; each
    // part names the vehicle so that both databases look it up in the file's time index.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (const auto& [from, to] : stretchesMs) {
        // Only the last range is checked, so stretches given in ascending order merge fully; with
        // a widening of S, stretches (100, 200) and (150+S, 300) merge into (100-S, 300).
        if (!ranges.empty() && from - kMaxRecordingSpanMs <= ranges.back().second)
            ranges.back().second = std::max(ranges.back().second, to);
        else
            ranges.emplace_back(from - kMaxRecordingSpanMs, to);
    }
    if (ranges.empty()) return {};
    QStringList within;
    // Values are written into the SQL text because the number of ranges varies; bound values here
    // would make a new cached statement for each count.
    for (const auto& [from, to] : ranges)
        within << QString("(vehicle_id = %1 AND begin_ms BETWEEN %2 AND %3)")
                      .arg(qlonglong(vehicleId))
                      .arg(qlonglong(from))
                      .arg(qlonglong(to));
    // Files of kind 2 are left out.
    return filesOf(runDirectly(QString(kFileColumns) + " FROM file WHERE kind <> 2 AND (" +
                               within.join(" OR ") + ") ORDER BY begin_ms"));
}

std::vector<TelemetrySecond> SqlLibraryStorage::blockSeconds(int64_t vehicleId,
                                                             int64_t beginSecond) {
    QSqlQuery& query =
        run("SELECT data FROM telemetry_block WHERE vehicle_id = :v AND begin_second = :b",
            {{"v", qlonglong(vehicleId)}, {"b", qlonglong(beginSecond)}});
    // A block that is not stored reads as no seconds, not as an error.
    if (!query.next()) return {};
    return secondsOf(query.value(0).toByteArray());
}

void SqlLibraryStorage::putBlock(int64_t vehicleId, int64_t beginSecond,
                                 const std::vector<TelemetrySecond>& seconds,
                                 const TelemetryBlockSummary& summary) {
    std::string bytes = encodeSeconds(seconds);
    QByteArray data = qCompress(QByteArray(bytes.data(), qsizetype(bytes.size())));
    // A block without a place stores NULL bounds, which candidateBlocks keeps in any box search.
    auto place = [&](double value) { return summary.hasPlace ? QVariant(value) : QVariant(); };
    // Writing a block again for the same vehicle and start second replaces its summary and data
    // instead of failing on the primary key.
    run("INSERT INTO telemetry_block (vehicle_id, begin_second, max_accel_centig, "
        "max_speed_kmh, signal_bits, gps_lost, min_lat, max_lat, min_lon, max_lon, data) VALUES "
        "(:v, :b, :accel, :speed, :bits, :lost, :minlat, :maxlat, :minlon, :maxlon, :data) "
        "ON CONFLICT (vehicle_id, begin_second) DO UPDATE SET "
        "max_accel_centig = excluded.max_accel_centig, max_speed_kmh = excluded.max_speed_kmh, "
        "signal_bits = excluded.signal_bits, gps_lost = excluded.gps_lost, "
        "min_lat = excluded.min_lat, max_lat = excluded.max_lat, min_lon = excluded.min_lon, "
        "max_lon = excluded.max_lon, data = excluded.data",
        {{"v", qlonglong(vehicleId)},
         {"b", qlonglong(beginSecond)},
         {"accel", summary.maxAccelCentiG},
         {"speed", summary.maxSpeedKmh},
         {"bits", summary.signalBits},
         {"lost", summary.gpsLost ? 1 : 0},
         {"minlat", place(summary.minLatitude)},
         {"maxlat", place(summary.maxLatitude)},
         {"minlon", place(summary.minLongitude)},
         {"maxlon", place(summary.maxLongitude)},
         {"data", data}});
}

void SqlLibraryStorage::removeBlock(int64_t vehicleId, int64_t beginSecond) {
    run("DELETE FROM telemetry_block WHERE vehicle_id = :v AND begin_second = :b",
        {{"v", qlonglong(vehicleId)}, {"b", qlonglong(beginSecond)}});
}

std::vector<TelemetryBlock> SqlLibraryStorage::candidateBlocks(const BlockQuery& query) {
    const CardSearchCriteria& c = query.criteria;
    QStringList met;
    // The conditions are joined with OR, so a block is a candidate when it meets any one of them;
    // with none set, every block of the vehicle in range is returned. An accelG of 0.35 becomes
    // max_accel_centig >= 35.
    if (c.accelG)
        met << QString("max_accel_centig >= %1").arg(qlonglong(std::llround(*c.accelG * 100)));
    if (c.speedOverKmh) met << QString("max_speed_kmh >= %1").arg(*c.speedOverKmh);
    if (c.signalBits) met << QString("(signal_bits & %1) <> 0").arg(int(c.signalBits));
    if (c.gpsLost) met << "gps_lost = 1";
    QString sql = "SELECT begin_second, data FROM telemetry_block WHERE vehicle_id = :v";
    if (!met.isEmpty()) sql += " AND (" + met.join(" OR ") + ")";
    // A block that starts less than kBlockSeconds before fromSecond is still kept, so a block that
    // begins before the start of the range can still be returned.
    if (query.fromSecond)
        sql += QString(" AND begin_second > %1").arg(qlonglong(*query.fromSecond - kBlockSeconds));
    if (query.toSecond) sql += QString(" AND begin_second <= %1").arg(qlonglong(*query.toSecond));
    if (query.box)
        sql += QString(
                   " AND (min_lat IS NULL OR (min_lat <= %2 AND max_lat >= %1 AND "
                   "min_lon <= %4 AND max_lon >= %3))")
                   .arg(query.box->minLatitude, 0, 'f', 7)
                   .arg(query.box->maxLatitude, 0, 'f', 7)
                   .arg(query.box->minLongitude, 0, 'f', 7)
                   .arg(query.box->maxLongitude, 0, 'f', 7);
    QSqlQuery& rows = run(sql + " ORDER BY begin_second", {{"v", qlonglong(query.vehicleId)}});
    std::vector<TelemetryBlock> blocks;
    while (rows.next())
        blocks.push_back({rows.value(0).toLongLong(), secondsOf(rows.value(1).toByteArray())});
    return blocks;
}

std::vector<Trip> SqlLibraryStorage::tripsOverlapping(int64_t vehicleId, int64_t fromMs,
                                                      int64_t toMs) {
    // Overlap means the trip begins by toMs and ends at or after fromMs; a trip from 5,000 to
    // 9,000 ms matches a window of 8,000 to 12,000 ms.
    QSqlQuery& query =
        run(QString(kTripColumns) +
                " FROM trip t JOIN vehicle v ON v.id = t.vehicle_id WHERE "
                "t.vehicle_id = :v AND t.begin_ms <= :to AND t.end_ms >= :from "
                "ORDER BY t.begin_ms",
            {{"v", qlonglong(vehicleId)}, {"to", qlonglong(toMs)}, {"from", qlonglong(fromMs)}});
    std::vector<Trip> list;
    while (query.next())
        list.push_back(tripOf(query));
    return list;
}

std::optional<Trip> SqlLibraryStorage::findTrip(int64_t tripId) {
    QSqlQuery& query =
        run(QString(kTripColumns) + ", " + kTripEvents +
                " FROM trip t JOIN vehicle v ON v.id = t.vehicle_id WHERE t.id = :id",
            {{"id", qlonglong(tripId)}});
    if (!query.next()) return std::nullopt;
    return tripOf(query);
}

void SqlLibraryStorage::removeTrip(int64_t tripId) {
    // The waypoints first: the place index follows the waypoints it indexes.
    run("DELETE FROM waypoint WHERE trip_id = :id", {{"id", qlonglong(tripId)}});
    run("DELETE FROM trip WHERE id = :id", {{"id", qlonglong(tripId)}});
}

int64_t SqlLibraryStorage::addTrip(const Trip& trip) {
    // distance_m and top_speed_kmh are stored as given; they are not worked out from the waypoints
    // here.
    return runReturningId(
        "INSERT INTO trip (vehicle_id, begin_ms, end_ms, distance_m, top_speed_kmh) VALUES "
        "(:v, :begin, :end, :distance, :top)",
        {{"v", qlonglong(trip.vehicleId)},
         {"begin", qlonglong(trip.beginMs)},
         {"end", qlonglong(trip.endMs)},
         {"distance", trip.distanceM},
         {"top", trip.topSpeedKmh}});
}

void SqlLibraryStorage::updateTrip(const Trip& trip) {
    run("UPDATE trip SET begin_ms = :begin, end_ms = :end, distance_m = :distance, "
        "top_speed_kmh = :top WHERE id = :id",
        {{"begin", qlonglong(trip.beginMs)},
         {"end", qlonglong(trip.endMs)},
         {"distance", trip.distanceM},
         {"top", trip.topSpeedKmh},
         {"id", qlonglong(trip.id)}});
}

// The kept trip's times, distance and top speed are not changed here; the moved waypoints keep
// their own times.
void SqlLibraryStorage::foldTrip(int64_t from, int64_t into) {
    run("UPDATE waypoint SET trip_id = :into WHERE trip_id = :from",
        {{"into", qlonglong(into)}, {"from", qlonglong(from)}});
    run("DELETE FROM trip WHERE id = :from", {{"from", qlonglong(from)}});
}

void SqlLibraryStorage::addWaypoints(int64_t tripId, const std::vector<Waypoint>& waypoints) {
    // Each point is its own INSERT through the same cached prepared statement.
    for (const Waypoint& point : waypoints)
        run("INSERT INTO waypoint (trip_id, time_ms, latitude, longitude, speed_kmh) VALUES "
            "(:trip, :time, :lat, :lon, :speed)",
            {{"trip", qlonglong(tripId)},
             {"time", qlonglong(point.timeMs)},
             {"lat", point.latitude},
             {"lon", point.longitude},
             {"speed", point.speedKmh}});
}

std::vector<Waypoint> SqlLibraryStorage::waypoints(int64_t tripId) {
    QSqlQuery& query =
        run("SELECT time_ms, latitude, longitude, speed_kmh FROM waypoint WHERE trip_id = :trip "
            "ORDER BY time_ms",
            {{"trip", qlonglong(tripId)}});
    std::vector<Waypoint> list;
    while (query.next())
        list.push_back({query.value(0).toLongLong(), query.value(1).toDouble(),
                        query.value(2).toDouble(), query.value(3).toDouble()});
    return list;
}

std::vector<int64_t> SqlLibraryStorage::tripsNear(const PlaceRadius& place) {
    // The box gives a rough prefilter through the backend's place index; the exact distance test
    // below decides.
    GeoBox box = boxAround(place.latitude, place.longitude, place.radiusM);
    QSqlQuery& query = run(waypointsInBoxQuery(), {{"minlat", box.minLatitude},
                                                   {"maxlat", box.maxLatitude},
                                                   {"minlon", box.minLongitude},
                                                   {"maxlon", box.maxLongitude}});
    std::vector<int64_t> ids;
    while (query.next()) {
        int64_t id = query.value(0).toLongLong();
        // Rows arrive ordered by trip_id, so once a trip has been added its remaining waypoints
        // are skipped; a trip whose first waypoints lie outside the radius is still tested point
        // by point.
        if (!ids.empty() && ids.back() == id) continue;
        if (distanceMeters(place.latitude, place.longitude, query.value(1).toDouble(),
                           query.value(2).toDouble()) <= place.radiusM)
            ids.push_back(id);
    }
    return ids;
}

std::vector<Trip> SqlLibraryStorage::trips(const LibraryScope& scope) {
    QString sql = QString(kTripColumns) + ", " + kTripEvents +
                  " FROM trip t JOIN vehicle v ON v.id = t.vehicle_id WHERE 1 = 1";
    if (scope.vehicle) sql += " AND v.name = :name";
    if (scope.fromMs) sql += QString(" AND t.end_ms >= %1").arg(qlonglong(*scope.fromMs));
    if (scope.toMs) sql += QString(" AND t.begin_ms <= %1").arg(qlonglong(*scope.toMs));
    if (scope.near) {
        // tripsNear runs before the main query because running a statement finishes or replaces
        // the one before it.
        QStringList ids;
        for (int64_t id : tripsNear(*scope.near))
            ids << QString::number(qlonglong(id));
        // No trip near the place means no result, and this also avoids writing an empty IN ()
        // list.
        if (ids.isEmpty()) return {};
        sql += " AND t.id IN (" + ids.join(",") + ")";
    }
    sql += " ORDER BY t.begin_ms, v.name";
    // Only the vehicle name is bound; the times and ids are written into the text.
    QSqlQuery& query = scope.vehicle ? run(sql, {{"name", q(*scope.vehicle)}}) : run(sql);
    std::vector<Trip> list;
    while (query.next())
        list.push_back(tripOf(query));
    return list;
}

}  // namespace dl
