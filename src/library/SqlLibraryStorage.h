#pragma once
// The library's storage through Qt SQL: every query in one place, written in the SQL that
// SQLite and PostgreSQL share. What differs (opening, column types, the write lock, the
// place index) is left to the two subclasses.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include "library/LibraryStorage.h"

namespace dl {

class SqlLibraryStorage : public LibraryStorage {
  public:
    ~SqlLibraryStorage() override;

    int schemaVersion() override;
    void commit() override;
    void rollback() override;

    int64_t vehicleId(const std::string& name) override;
    std::optional<int64_t> findVehicle(const std::string& name) override;
    std::vector<LibraryVehicle> vehicles(bool withTotals = true) override;
    bool removeVehicle(const std::string& name) override;

    int64_t addImport(const LibraryImport& import) override;
    std::vector<LibraryImport> imports(const std::optional<std::string>& vehicle) override;
    std::optional<LibraryImport> findImport(int64_t importId) override;
    std::vector<LibraryFile> removeImport(int64_t importId) override;
    void setImportCounts(int64_t importId, int newFiles, int knownFiles) override;
    bool hasFile(const std::string& sha256) override;
    void addFile(int64_t vehicleId, int64_t importId, const LibraryFile& file) override;
    void addFileHolder(int64_t importId, const LibraryFile& file) override;
    std::vector<LibraryFile> filesBetween(int64_t vehicleId, int64_t fromMs, int64_t toMs) override;
    void removeFile(const std::string& sha256) override;
    std::vector<LibraryFile> recordingsAround(
        int64_t vehicleId, const std::vector<std::pair<int64_t, int64_t>>& stretchesMs) override;

    std::vector<TelemetrySecond> blockSeconds(int64_t vehicleId, int64_t beginSecond) override;
    void putBlock(int64_t vehicleId, int64_t beginSecond,
                  const std::vector<TelemetrySecond>& seconds,
                  const TelemetryBlockSummary& summary) override;
    void removeBlock(int64_t vehicleId, int64_t beginSecond) override;
    std::vector<TelemetryBlock> candidateBlocks(const BlockQuery& query) override;

    std::vector<Trip> tripsOverlapping(int64_t vehicleId, int64_t fromMs, int64_t toMs) override;
    std::optional<Trip> findTrip(int64_t tripId) override;
    int64_t addTrip(const Trip& trip) override;
    void removeTrip(int64_t tripId) override;
    void updateTrip(const Trip& trip) override;
    void foldTrip(int64_t from, int64_t into) override;
    void addWaypoints(int64_t tripId, const std::vector<Waypoint>& waypoints) override;
    std::vector<Waypoint> waypoints(int64_t tripId) override;
    std::vector<Trip> trips(const LibraryScope& scope) override;

  protected:
    using Bindings = std::initializer_list<std::pair<const char*, QVariant>>;

    // The connection is named after this object; the subclass configures and opens it.
    SqlLibraryStorage(const QString& driver);
    QSqlDatabase& database() { return database_; }
    // Creates or migrates the schema inside a write transaction.
    void migrate();

    // A statement run with named values (prepared once per text); throws LibraryError when
    // it fails. Its rows can be read until the next statement runs.
    QSqlQuery& run(const QString& sql, Bindings values = {});
    QSqlQuery& runDirectly(const QString& sql);
    // The id a statement ending in "RETURNING id" gave.
    int64_t runReturningId(const QString& sql, Bindings values);

    // The column type of an id that numbers itself, and of a byte string.
    virtual QString idColumnType() const = 0;
    virtual QString blobColumnType() const = 0;
    // Statements that index waypoints by place (after the waypoint table exists).
    virtual std::vector<QString> placeIndexStatements() const = 0;
    // The waypoints (trip_id, latitude, longitude) inside a box given as :minlat, :maxlat,
    // :minlon, :maxlon, through the place index.
    virtual QString waypointsInBoxQuery() const = 0;

  private:
    // Trip ids with a waypoint within the radius.
    std::vector<int64_t> tripsNear(const PlaceRadius& place);
    std::vector<QString> schemaStatements(int version) const;

    static constexpr size_t kPreparedKept = 64;

    QSqlDatabase database_;
    QString connectionName_;
    // Statements prepared once and run again with new values (by their text).
    std::map<QString, std::unique_ptr<QSqlQuery>> prepared_;
    std::unique_ptr<QSqlQuery> direct_;  // the last statement run without values
};

}  // namespace dl
