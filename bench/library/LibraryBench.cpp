// The trip library at size: generated libraries of one vehicle over one year (about 120,000
// recordings and 3.6 million seconds of logs) and of 100 vehicles over one month, written
// through the storage interface as an import would write them, then searched. Goals: each
// search in at most 1 s on SQLite and 2 s on PostgreSQL; memory flat (what a search holds
// does not grow with the library: its resident set after the searches stays within 64 MiB
// of what it was before them; the process's own pages, not the mapped library file).
//
//   drivlook-bench-library [--scale S] [--backend sqlite|postgresql|both] [--postgresql URL]
//
// --scale shrinks the generated time (0.05: 18 days and a day and a half). Without
// --postgresql the bench starts a server of its own in a temporary folder. Prints each
// figure it measured; exits 1 when a goal is missed.
#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cardsearch/TelemetrySecond.h"
#include "library/LibrarySearch.h"
#include "library/LibraryStorage.h"
#include "library/TelemetryBlocks.h"
#include "library/TripFinder.h"
#ifdef DRIVLOOK_BENCH_POSTGRES
#include "PostgresServer.h"
#endif

namespace {

using namespace dl;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kDayS = 86400;
constexpr int64_t kStartS = 1672531200;  // 2023-01-01 00:00 (play seconds)
constexpr int kTripsPerDay = 4;
constexpr int kTripSeconds = 2466;     // 4 trips a day: 3.6 million seconds a year
constexpr int kRecordingSeconds = 60;  // two cameras: about 120,000 files a year
constexpr int kWaypointSeconds = 30;
constexpr int kCameras = 2;
constexpr int64_t kFirstTripSecond = kStartS + 8 * 3600;     // of each day
constexpr int64_t kBrakingSecond = kFirstTripSecond + 1234;  // inside a block, as most are

struct Scenario {
    std::string name;
    int vehicles = 1;
    int days = 365;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's own memory (anonymous resident pages), in KiB. Pages of the library file
// that SQLite maps count in the resident set too, but they are the system's file cache.
long privateResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
    return -1;
}

// Where vehicle v drives: a loop of its own around a point of its own near Seoul.
TelemetrySecond secondOf(int vehicle, int64_t second, int64_t tripStart) {
    double t = double(second - tripStart);
    TelemetrySecond s;
    s.second = second;
    double speed = 45 + 35 * std::sin(t / 97.0);
    // A hard braking a day (the first trip, at about 20 minutes), speeding 10 minutes later.
    bool braking = (second - kStartS) % kDayS == kBrakingSecond - kStartS;
    bool speeding = (second - kStartS) % kDayS == kBrakingSecond - kStartS + 600;
    s.accelXMilliG = int16_t(braking ? -650 : 40 * std::sin(t));
    s.accelYMilliG = int16_t(30 * std::cos(t / 3));
    s.speedDeciKmh = uint16_t((speeding ? 135 : speed) * 10);
    s.flags = TelemetrySecond::kHasSpeed | TelemetrySecond::kHasFix;
    double angle = t / 600.0;
    s.latitude = float(37.0 + 0.01 * (vehicle % 10) + 0.02 * std::sin(angle));
    s.longitude = float(126.5 + 0.01 * (vehicle / 10) + 0.02 * std::cos(angle));
    return s;
}

LibraryFile fileOf(SourceKind kind, int channel, bool event, int64_t beginS, int64_t seconds,
                   int64_t serial) {
    LibraryFile file;
    char sha[65];
    std::snprintf(sha, sizeof sha, "%064llx", static_cast<unsigned long long>(serial));
    file.sha256 = sha;
    file.kind = kind;
    file.channel = channel;
    file.event = event;
    file.beginMs = beginS * 1000;
    file.endMs = (beginS + seconds) * 1000 - 1;
    file.folder = "/backups/generated";
    file.relativePath = "ch" + std::to_string(channel + 1) + "/normal/" + std::to_string(serial);
    return file;
}

// One vehicle-day as an import writes it: files, telemetry blocks, trips and waypoints.
void writeDay(LibraryStorage& storage, int vehicle, int64_t vehicleId, int64_t importId,
              int64_t dayS, int64_t& serial) {
    std::vector<TelemetrySecond> seconds;
    for (int trip = 0; trip < kTripsPerDay; ++trip) {
        int64_t begin = dayS + (kFirstTripSecond - kStartS) + trip * 3 * 3600;
        size_t first = seconds.size();
        for (int64_t s = begin; s < begin + kTripSeconds; ++s)
            seconds.push_back(secondOf(vehicle, s, begin));
        for (int64_t r = begin; r < begin + kTripSeconds; r += kRecordingSeconds) {
            bool event = (r / kRecordingSeconds) % 25 == 0;
            for (int camera = 0; camera < kCameras; ++camera)
                storage.addFile(
                    vehicleId, importId,
                    fileOf(SourceKind::Video, camera, event, r, kRecordingSeconds, ++serial));
        }
        storage.addFile(vehicleId, importId,
                        fileOf(SourceKind::Log, -1, false, begin, kTripSeconds, ++serial));
        std::vector<TelemetrySecond> tripSeconds(seconds.begin() + long(first), seconds.end());
        TripOptions options;
        options.waypointSeconds = kWaypointSeconds;
        for (FoundTrip& found : findTrips(tripSeconds, options)) {
            found.trip.vehicleId = vehicleId;
            int64_t id = storage.addTrip(found.trip);
            storage.addWaypoints(id, found.waypoints);
        }
    }
    for (auto& [begin, block] : splitIntoBlocks(seconds))
        storage.putBlock(vehicleId, begin, block, summariseBlock(block));
}

int64_t generate(LibraryStorage& storage, const Scenario& scenario) {
    int64_t serial = 0;
    for (int v = 0; v < scenario.vehicles; ++v) {
        WriteTransaction write(storage);
        int64_t vehicleId = storage.vehicleId("Vehicle " + std::to_string(v + 1));
        LibraryImport import;
        import.vehicleId = vehicleId;
        import.sourceFolder = "/backups/generated";
        int64_t importId = storage.addImport(import);
        for (int day = 0; day < scenario.days; ++day)
            writeDay(storage, v, vehicleId, importId, kStartS + day * kDayS, serial);
        write.commit();
    }
    return serial;
}

struct Search {
    const char* name;
    CardSearchCriteria criteria;
    LibraryScope scope;
};

std::vector<Search> searches(const Scenario& scenario) {
    Search braking{"hard braking, whole library", {}, {}};
    braking.criteria.accelG = 0.5;
    Search speeding{"speeding over 130 km/h, one vehicle", {}, {}};
    speeding.criteria.speedOverKmh = 130;
    speeding.scope.vehicle = "Vehicle 1";
    Search near{"braking near a place, 500 m", {}, {}};
    near.criteria.accelG = 0.5;
    // Where the first vehicle brakes each day.
    TelemetrySecond braked = secondOf(0, kBrakingSecond, kFirstTripSecond);
    near.scope.near = PlaceRadius{braked.latitude, braked.longitude, 500};
    Search month{"braking in the last week", {}, {}};
    month.criteria.accelG = 0.5;
    month.scope.fromMs = (kStartS + (scenario.days - 7) * kDayS) * 1000;
    return {braking, speeding, near, month};
}

bool runScenario(const std::string& backend, const std::string& url, const Scenario& scenario,
                 double goalSeconds) {
    std::unique_ptr<LibraryStorage> storage = openLibraryStorage(url);
    long before = privateResidentKb();
    Clock::time_point start = Clock::now();
    int64_t files = generate(*storage, scenario);
    std::printf("%s %s: generated %d vehicles x %d days, %lld files, %lld log seconds in %.1f s\n",
                backend.c_str(), scenario.name.c_str(), scenario.vehicles, scenario.days,
                static_cast<long long>(files),
                static_cast<long long>(int64_t(scenario.vehicles) * scenario.days * kTripsPerDay *
                                       kTripSeconds),
                secondsSince(start));
    bool ok = true;
    long searchBase = privateResidentKb();
    for (const Search& search : searches(scenario)) {
        Clock::time_point began = Clock::now();
        size_t hits = searchLibrary(*storage, search.criteria, search.scope).size();
        double took = secondsSince(began);
        bool met = took <= goalSeconds && hits > 0;
        ok = ok && met;
        std::printf("  search %-40s %6zu hits  %.3f s  (goal %.0f s)%s\n", search.name, hits, took,
                    goalSeconds, met ? "" : (hits == 0 ? "  FOUND NOTHING" : "  TOO SLOW"));
    }
    Clock::time_point began = Clock::now();
    LibraryScope week;
    week.vehicle = "Vehicle 1";
    week.fromMs = (kStartS + (scenario.days - 7) * kDayS) * 1000;
    size_t trips = storage->trips(week).size();
    double took = secondsSince(began);
    ok = ok && took <= goalSeconds;
    std::printf("  trips of one vehicle's last week          %6zu trips %.3f s\n", trips, took);
    long after = privateResidentKb();
    bool flat = after - searchBase <= 64 * 1024;
    ok = ok && flat;
    std::printf(
        "  own memory: %ld KiB before, %ld KiB after generating, %ld KiB after searching%s\n",
        before, searchBase, after, flat ? "" : "  GREW");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    double scale = 1;
    std::string backend = "both", postgresUrl;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i], value = argv[i + 1];
        if (name == "--scale")
            scale = std::stod(value);
        else if (name == "--backend")
            backend = value;
        else if (name == "--postgresql")
            postgresUrl = value;
        else {
            std::cerr << "usage: drivlook-bench-library [--scale S] [--backend "
                         "sqlite|postgresql|both] [--postgresql URL]\n";
            return 2;
        }
    }
    QCoreApplication application(argc, argv);
    std::vector<Scenario> scenarios = {
        {"one vehicle, one year", 1, std::max(1, int(std::lround(365 * scale)))},
        {"100 vehicles, one month", 100, std::max(1, int(std::lround(30 * scale)))}};
    fs::path folder = fs::temp_directory_path() / "drivlook-bench-library";
    fs::remove_all(folder);
    fs::create_directories(folder);
    bool ok = true;
    try {
        if (backend != "postgresql")
            for (size_t i = 0; i < scenarios.size(); ++i)
                ok =
                    runScenario(
                        "sqlite",
                        "sqlite:" + (folder / ("library" + std::to_string(i) + ".sqlite")).string(),
                        scenarios[i], 1.0) &&
                    ok;
        if (backend != "sqlite") {
#ifdef DRIVLOOK_BENCH_POSTGRES
            std::unique_ptr<test::PostgresServer> server;
            if (postgresUrl.empty()) server = std::make_unique<test::PostgresServer>();
#endif
            for (size_t i = 0; i < scenarios.size(); ++i) {
                std::string url = postgresUrl;
#ifdef DRIVLOOK_BENCH_POSTGRES
                if (server) url = server->newDatabase("bench" + std::to_string(i));
#endif
                if (url.empty()) throw LibraryError("no PostgreSQL server: give --postgresql URL");
                ok = runScenario("postgresql", url, scenarios[i], 2.0) && ok;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "drivlook-bench-library: " << error.what() << "\n";
        ok = false;
    }
    fs::remove_all(folder);
    if (!ok) std::cerr << "drivlook-bench-library: a goal was missed\n";
    return ok ? 0 : 1;
}
