#pragma once
// Where the trip library lives: one interface, with an SQLite file (one desk) and a
// PostgreSQL server (a fleet's shared library) behind it, both through Qt SQL and one schema.
// The process must have a QCoreApplication (Qt SQL loads its drivers as plugins). Failures
// throw LibraryError with the database's message.
//
//   std::unique_ptr<LibraryStorage> storage = openLibraryStorage("sqlite:/tmp/trips.db");
//   WriteTransaction write(*storage);   // one writer at a time, across processes
//   ...
//   write.commit();

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cardsearch/CardSearch.h"
#include "library/LibraryRecords.h"

namespace dl {

struct TelemetryBlock {
    int64_t beginSecond = 0;
    std::vector<TelemetrySecond> seconds;
};

struct LibraryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Which blocks of telemetry a search reads.
struct BlockQuery {
    int64_t vehicleId = 0;
    CardSearchCriteria criteria;  // blocks with a second that meets some criterion
    std::optional<int64_t> fromSecond;
    std::optional<int64_t> toSecond;
    // Blocks whose fixes lie in this box, or that have no fix.
    std::optional<TelemetryBlockSummary> box;
};

class LibraryStorage {
  public:
    virtual ~LibraryStorage() = default;

    // The schema version this program writes; an older library is migrated on opening.
    static int currentSchemaVersion();
    virtual int schemaVersion() = 0;

    // A write transaction; beginWrite waits while another process writes.
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // The vehicle's id, created when new.
    virtual int64_t vehicleId(const std::string& name) = 0;
    virtual std::optional<int64_t> findVehicle(const std::string& name) = 0;
    // By name; with their trips, files and distance unless only names and ids are wanted.
    virtual std::vector<LibraryVehicle> vehicles(bool withTotals = true) = 0;
    // Removes the vehicle and everything recorded of it; false when it is unknown.
    virtual bool removeVehicle(const std::string& name) = 0;

    virtual int64_t addImport(const LibraryImport& import) = 0;
    // Imports by when they were made; of one vehicle when given.
    virtual std::vector<LibraryImport> imports(const std::optional<std::string>& vehicle) = 0;
    virtual std::optional<LibraryImport> findImport(int64_t importId) = 0;
    // Removes the import's record and the files it brought in; the files removed.
    virtual std::vector<LibraryFile> removeImport(int64_t importId) = 0;
    virtual void setImportCounts(int64_t importId, int newFiles, int knownFiles) = 0;
    virtual bool hasFile(const std::string& sha256) = 0;
    virtual void addFile(int64_t vehicleId, int64_t importId, const LibraryFile& file) = 0;
    // Records that an import holds a file the library has (by its SHA-256), and where.
    virtual void addFileHolder(int64_t importId, const LibraryFile& file) = 0;
    // The files of a vehicle that overlap a stretch of time, by time.
    virtual std::vector<LibraryFile> filesBetween(int64_t vehicleId, int64_t fromMs,
                                                  int64_t toMs) = 0;
    // The camera files and logs of a vehicle that may overlap the stretches [from, to] (play
    // milliseconds; in time order), by their beginning.
    virtual void removeFile(const std::string& sha256) = 0;
    virtual std::vector<LibraryFile> recordingsAround(
        int64_t vehicleId, const std::vector<std::pair<int64_t, int64_t>>& stretchesMs) = 0;

    // The block of seconds beginning at beginSecond (empty when none).
    virtual std::vector<TelemetrySecond> blockSeconds(int64_t vehicleId, int64_t beginSecond) = 0;
    virtual void putBlock(int64_t vehicleId, int64_t beginSecond,
                          const std::vector<TelemetrySecond>& seconds,
                          const TelemetryBlockSummary& summary) = 0;
    virtual void removeBlock(int64_t vehicleId, int64_t beginSecond) = 0;
    // The blocks that may hold a hit, with their seconds, in time order.
    virtual std::vector<TelemetryBlock> candidateBlocks(const BlockQuery& query) = 0;

    // Trips of a vehicle that reach into [fromMs, toMs], by begin.
    virtual std::vector<Trip> tripsOverlapping(int64_t vehicleId, int64_t fromMs, int64_t toMs) = 0;
    virtual std::optional<Trip> findTrip(int64_t tripId) = 0;
    virtual int64_t addTrip(const Trip& trip) = 0;
    // Removes the trip and its waypoints.
    virtual void removeTrip(int64_t tripId) = 0;
    virtual void updateTrip(const Trip& trip) = 0;
    // Removes trip `from` after giving its waypoints to trip `into`.
    virtual void foldTrip(int64_t from, int64_t into) = 0;
    virtual void addWaypoints(int64_t tripId, const std::vector<Waypoint>& waypoints) = 0;
    virtual std::vector<Waypoint> waypoints(int64_t tripId) = 0;

    // Trips in scope (the place: some waypoint within the radius), with their events.
    virtual std::vector<Trip> trips(const LibraryScope& scope) = 0;
};

// "sqlite:PATH", "postgresql://user[:password]@host[:port]/database"; empty: the default
// SQLite file in the user's data folder. Opens, creates or migrates the schema.
std::unique_ptr<LibraryStorage> openLibraryStorage(const std::string& url);

// $XDG_DATA_HOME/drivlook/library.sqlite (else ~/.local/share/...).
std::string defaultLibraryUrl();

// A write transaction rolled back unless committed.
class WriteTransaction {
  public:
    explicit WriteTransaction(LibraryStorage& storage) : storage_(storage) {
        storage_.beginWrite();
    }
    ~WriteTransaction() {
        if (!done_) storage_.rollback();
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        storage_.commit();
        done_ = true;
    }

  private:
    LibraryStorage& storage_;
    bool done_ = false;
};

}  // namespace dl
