// "library": the trip library across cards and backups, on an SQLite file (the default, in
// the user's data folder) or a fleet's PostgreSQL server.
//
//   drivlook-cli library import CARD|BACKUP [--vehicle NAME] [--library URL] [--copy FOLDER]
//   drivlook-cli library trips [--vehicle V] [--from DATE] [--to DATE] [--near LAT,LON]
//   drivlook-cli library search CRITERIA [--near LAT,LON --radius M] [--vehicle V] [--from ...]
//   drivlook-cli library vehicles | library imports [--vehicle V]
//   drivlook-cli library remove --vehicle NAME | --trip ID | --import ID
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cardsearch/CardSearch.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliProgress.h"
#include "cli/QtApplicationScope.h"
#include "cli/SearchOptions.h"
#include "library/LibraryImport.h"
#include "library/LibraryRemoval.h"
#include "library/LibrarySearch.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"

namespace dl::cli {
namespace {

using nlohmann::json;

// Shared by every library subcommand through addLibraryArguments, while the derived structs add
// each command's own options.
struct LibraryArguments {
    std::string library;  // empty: the default file
    bool json = false;
};

struct ImportArguments : LibraryArguments {
    std::string card;
    std::string vehicle;
    std::string copy;
    // Defaults to TripOptions' own value, so leaving out --stop-minutes changes nothing.
    int stopMinutes = TripOptions().stopMinutes;
};

struct ScopeArguments : LibraryArguments {
    std::string vehicle;
    std::string from;
    std::string to;
    // Holds two numbers when --near is given, and scopeOf uses it only then. radiusM matters only
    // together with it.
    std::vector<double> near;
    double radiusM = 500;
};

// addCriteriaOptions fills the criteria part of the same object and addScopeArguments fills its
// scope part.
struct LibrarySearchArguments : ScopeArguments, CriteriaArguments {};

// The option setup makes exactly one of vehicle, trip and import present: the exclusions stop two
// from being given, and the callback refuses none.
struct RemoveArguments : LibraryArguments {
    std::string vehicle;
    std::optional<int64_t> trip;
    std::optional<int64_t> import;
};

struct ImportsArguments : LibraryArguments {
    std::string vehicle;
};

// The library the command works on, opened with Qt's application object around it.
class LibrarySession {
  public:
    // application_ is declared before storage_, so it is built first and destroyed last, and the
    // storage is opened and closed while the Qt application object exists. A LibraryError while
    // opening becomes a UserError.
    explicit LibrarySession(const LibraryArguments& arguments) {
        try {
            storage_ = openLibraryStorage(arguments.library);
        } catch (const LibraryError& error) {
            throw UserError(error.what());
        }
    }
    LibraryStorage& storage() { return *storage_; }

  private:
    QtApplicationScope application_;
    std::unique_ptr<LibraryStorage> storage_;
};

// Runs a command's work; the library's failures are the user's to see.
template <typename Work>
int withLibrary(const LibraryArguments& arguments, Work work) {
    // The session, and with it the storage, lasts for the whole work. Only LibraryError is turned
    // into a UserError, and anything else, a UserError from the work included, passes through
    // unchanged.
    LibrarySession session(arguments);
    try {
        return work(session.storage());
    } catch (const LibraryError& error) {
        throw UserError(error.what());
    }
}

double rounded(double value, double scale) {
    // Rounds to steps of 1/scale: rounded(12.3456, 1000) is 12.346 and rounded(87.25, 10) is 87.3.
    return std::round(value * scale) / scale;
}

// "YYYY.MM.DD" (the whole day) or "YYYY.MM.DD hh:mm:ss".
int64_t dateBound(const std::string& text, bool end) {
    // A text of length 10 is a date alone. The start bound takes 00:00:00 and the end bound takes
    // 23:59:59 plus 999 ms, so the last millisecond of the day is inside. A full time used as an
    // end bound also gets 999 ms, which covers its whole second. Any other text goes to
    // parseCliTime unchanged.
    if (text.size() == 10)
        return parseCliTime(text + (end ? " 23:59:59" : " 00:00:00")) + (end ? 999 : 0);
    return parseCliTime(text) + (end ? 999 : 0);
}

// Empty options leave the scope's fields unset, so they do not narrow the query.
LibraryScope scopeOf(const ScopeArguments& arguments) {
    LibraryScope scope;
    if (!arguments.vehicle.empty()) scope.vehicle = arguments.vehicle;
    if (!arguments.from.empty()) scope.fromMs = dateBound(arguments.from, false);
    if (!arguments.to.empty()) scope.toMs = dateBound(arguments.to, true);
    if (arguments.near.size() == 2)
        scope.near = PlaceRadius{arguments.near[0], arguments.near[1], arguments.radiusM};
    return scope;
}

// An explicit --vehicle wins, then the card folder's name. "vehicle" is used when fileNameOf
// yields an empty name.
std::string vehicleOf(const ImportArguments& arguments) {
    if (!arguments.vehicle.empty()) return arguments.vehicle;
    std::string name = fileNameOf(arguments.card);
    return name.empty() ? "vehicle" : name;
}

// The files are those stored for the trip's vehicle between its begin and end. reachable is
// whether the path is a regular file at the time of the call, and any kind other than log or audio
// is reported as video. Distance goes from metres to km in metre steps, and duration and top speed
// are rounded to tenths.
json tripJson(LibraryStorage& storage, const Trip& trip) {
    json files = json::array();
    for (const LibraryFile& file : storage.filesBetween(trip.vehicleId, trip.beginMs, trip.endMs))
        files.push_back({{"path", file.path()},
                         {"kind", file.kind == SourceKind::Log     ? "log"
                                  : file.kind == SourceKind::Audio ? "audio"
                                                                   : "video"},
                         {"event", file.event},
                         {"channel", file.channel},
                         {"reachable", isRegularFile(file.path())}});
    return {{"id", trip.id},
            {"vehicle", trip.vehicle},
            {"begin", momentText(trip.beginMs)},
            {"end", momentText(trip.endMs)},
            {"beginMs", trip.beginMs},
            {"endMs", trip.endMs},
            {"durationSeconds", rounded(trip.durationMs() / 1000.0, 1)},
            {"distance", rounded(trip.distanceM / 1000.0, 1000)},
            {"distanceUnit", "km"},
            {"topSpeed", rounded(trip.topSpeedKmh, 10)},
            {"events", trip.events},
            {"files", files}};
}

int runImport(const ImportArguments& arguments) {
    // The card folder is checked before the library is opened.
    requireFolder(arguments.card);
    return withLibrary(arguments, [&](LibraryStorage& storage) {
        ImportOptions options;
        options.vehicle = vehicleOf(arguments);
        options.copyFolder = arguments.copy;
        options.trips.stopMinutes = arguments.stopMinutes;
        StderrProgressHost host("library import");
        // Interrupts are watched for the rest of the lambda, output included.
        InterruptWatch watch(host.cancelFlag());
        std::optional<ImportResult> result = importCard(storage, arguments.card, options, host);
        // An empty result from importCard is reported as a cancellation.
        if (!result) throw UserError("cancelled");
        LibraryScope scope;
        scope.vehicle = result->vehicle;
        json trips = json::array();
        // Each stored trip is looked up again in its own time range for its vehicle and matched by
        // id, so the output shows the trip as the storage returns it, with its files. A trip the
        // query does not return is left out of both the list and the count.
        for (const Trip& stored : result->trips) {
            scope.fromMs = stored.beginMs;
            scope.toMs = stored.endMs;
            for (const Trip& trip : storage.trips(scope))
                if (trip.id == stored.id) trips.push_back(tripJson(storage, trip));
        }
        if (!arguments.json) {
            std::cout << result->vehicle << ": " << result->newFiles << " new files, "
                      << result->knownFiles << " known, " << trips.size() << " trips\n";
            // Unreadable paths go to stderr, which keeps stdout to the one summary line.
            for (const std::string& path : result->unreadable)
                std::cerr << "library import: cannot read " << path << "\n";
            return 0;
        }
        json clock = {{"measured", result->clock.measured}};
        // Zone, error and warning are added only for a measured clock.
        if (result->clock.measured) {
            clock["zone"] = LogClock::zoneText(result->clock.zoneMinutes);
            clock["errorMs"] = result->clock.errorMs;
            clock["warning"] = clockNeedsWarning(result->clock);
        }
        json document = {{"card", arguments.card},
                         {"vehicle", result->vehicle},
                         {"newFiles", result->newFiles},
                         {"knownFiles", result->knownFiles},
                         {"copiedFiles", result->copiedFiles},
                         {"unreadable", result->unreadable},
                         {"clock", clock},
                         {"trips", trips}};
        std::cout << document.dump(2) << "\n";
        return 0;
    });
}

int runTrips(const ScopeArguments& arguments) {
    return withLibrary(arguments, [&](LibraryStorage& storage) {
        std::vector<Trip> trips = storage.trips(scopeOf(arguments));
        if (!arguments.json) {
            std::cout << "Begin\tEnd\tVehicle\tDistance\tDuration\tEvents\n";
            // The rows are tab-separated. Distance is shown in 0.01 km steps and duration in whole
            // seconds by integer division, so 3723500 ms prints as 3723 s.
            for (const Trip& trip : trips)
                std::cout << momentText(trip.beginMs) << "\t" << momentText(trip.endMs) << "\t"
                          << trip.vehicle << "\t" << rounded(trip.distanceM / 1000.0, 100)
                          << " km\t" << trip.durationMs() / 1000 << " s\t" << trip.events << "\n";
            return 0;
        }
        json list = json::array();
        for (const Trip& trip : trips)
            list.push_back(tripJson(storage, trip));
        std::cout << json{{"trips", list}}.dump(2) << "\n";
        return 0;
    });
}

int runSearch(const LibrarySearchArguments& arguments) {
    return withLibrary(arguments, [&](LibraryStorage& storage) {
        std::vector<LibraryHit> found =
            searchLibrary(storage, criteriaOf(arguments), scopeOf(arguments));
        // Hits are copied in the order found, so list[i] below belongs to found[i] as long as
        // hitsJson keeps one entry per hit, in order.
        std::vector<CardHit> hits;
        for (const LibraryHit& hit : found)
            hits.push_back(hit.hit);
        if (!arguments.json) {
            printHits(hits);
            return 0;
        }
        json list = hitsJson(hits);
        for (size_t i = 0; i < found.size(); ++i)
            list[i]["vehicle"] = found[i].vehicle;
        std::cout << json{{"hits", list}}.dump(2) << "\n";
        return 0;
    });
}

int runVehicles(const LibraryArguments& arguments) {
    return withLibrary(arguments, [&](LibraryStorage& storage) {
        json list = json::array();
        // Text rows are printed inside the loop and the JSON document once after it. first and
        // last appear only when the vehicle has them.
        for (const LibraryVehicle& vehicle : storage.vehicles()) {
            json row = {{"name", vehicle.name},
                        {"trips", vehicle.trips},
                        {"files", vehicle.files},
                        {"distance", rounded(vehicle.distanceM / 1000.0, 1000)}};
            if (vehicle.firstMs) row["first"] = momentText(*vehicle.firstMs);
            if (vehicle.lastMs) row["last"] = momentText(*vehicle.lastMs);
            if (!arguments.json)
                std::cout << vehicle.name << "\t" << vehicle.trips << " trips\t" << vehicle.files
                          << " files\n";
            list.push_back(row);
        }
        if (arguments.json) std::cout << json{{"vehicles", list}}.dump(2) << "\n";
        return 0;
    });
}

json importJson(const LibraryImport& import) {
    return {{"id", import.id},
            {"vehicle", import.vehicle},
            {"source", import.sourceFolder},
            {"copy", import.copyFolder},
            {"imported", momentText(import.importedAtMs)},
            {"newFiles", import.newFiles},
            {"knownFiles", import.knownFiles}};
}

int runImports(const ImportsArguments& arguments) {
    return withLibrary(arguments, [&](LibraryStorage& storage) {
        std::optional<std::string> vehicle;
        // Without --vehicle the optional stays empty, meaning the imports of every vehicle.
        if (!arguments.vehicle.empty()) vehicle = arguments.vehicle;
        json list = json::array();
        for (const LibraryImport& import : storage.imports(vehicle)) {
            if (!arguments.json)
                std::cout << import.id << "\t" << import.vehicle << "\t" << import.sourceFolder
                          << "\t" << import.newFiles << " new files\n";
            list.push_back(importJson(import));
        }
        if (arguments.json) std::cout << json{{"imports", list}}.dump(2) << "\n";
        return 0;
    });
}

// What a removal took out: the vehicle, or one trip's or import's trips and files.
json removalJson(const RemoveArguments& arguments, LibraryStorage& storage) {
    // A vehicle is removed as a whole. Otherwise the trip id is used if set, else the import id,
    // which relies on the callback having required one of the three.
    if (!arguments.vehicle.empty()) {
        if (!storage.removeVehicle(arguments.vehicle))
            throw UserError("no vehicle " + arguments.vehicle + " in the library");
        return {{"removed", arguments.vehicle}};
    }
    std::optional<RemovalResult> removed =
        arguments.trip ? removeTripFromLibrary(storage, *arguments.trip)
                       : removeImportFromLibrary(storage, *arguments.import);
    // An empty result means there is no trip or import with that id, and the message names the id.
    if (!removed)
        throw UserError(arguments.trip ? "no trip " + std::to_string(*arguments.trip)
                                       : "no import " + std::to_string(*arguments.import));
    json what =
        arguments.trip ? json{{"trip", *arguments.trip}} : json{{"import", *arguments.import}};
    return {{"removed", what},
            {"vehicle", removed->vehicle},
            {"trips", removed->trips},
            {"files", removed->files}};
}

int runRemove(const RemoveArguments& arguments) {
    return withLibrary(arguments, [&](LibraryStorage& storage) {
        // commit is reached only when removalJson returns. A UserError for an unknown vehicle,
        // trip or import leaves before this point.
        WriteTransaction write(storage);
        json removed = removalJson(arguments, storage);
        write.commit();
        // The presence of files tells a trip or import removal apart from a vehicle removal, which
        // returns only the name.
        if (arguments.json)
            std::cout << removed.dump(2) << "\n";
        else if (removed.contains("files"))
            std::cout << "removed " << removed["trips"] << " trips and " << removed["files"]
                      << " files of " << removed["vehicle"].get<std::string>() << "\n";
        else
            std::cout << "removed " << arguments.vehicle << "\n";
        return 0;
    });
}

void addLibraryArguments(CLI::App& command, LibraryArguments& arguments) {
    // Without --library the string stays empty and is passed to openLibraryStorage as it is.
    command.add_option("--library", arguments.library,
                       "sqlite:PATH or postgresql://user@host:port/database (default: the "
                       "library file in the user's data folder)");
    command.add_flag("--json", arguments.json, "Print one JSON document");
}

void addScopeArguments(CLI::App& command, ScopeArguments& arguments) {
    addLibraryArguments(command, arguments);
    command.add_option("--vehicle", arguments.vehicle, "Only this vehicle");
    command.add_option("--from", arguments.from, "From DATE (YYYY.MM.DD [hh:mm:ss])");
    command.add_option("--to", arguments.to, "To DATE (YYYY.MM.DD [hh:mm:ss])");
    // The value is split at the comma and must give two numbers, as in --near 1.5,2.5.
    command.add_option("--near", arguments.near, "Near LAT,LON")->delimiter(',')->expected(2);
    command.add_option("--radius", arguments.radiusM, "Metres around --near (default 500)")
        ->check(CLI::PositiveNumber);
}

// Only the subcommand that was invoked runs its callback, so context.run holds the work of that
// one command. The run lambda keeps the shared arguments alive and calls the plain function with
// them.
template <typename Arguments>
void onRun(CliContext& context, CLI::App* command, std::shared_ptr<Arguments> arguments,
           int (*work)(const Arguments&)) {
    command->callback([&context, arguments, work] {
        context.run = [arguments, work] { return work(*arguments); };
    });
}

}  // namespace

void registerLibraryCommands(CLI::App& cli, CliContext& context) {
    CLI::App* library = cli.add_subcommand(
        "library", "The trip library across cards and backups (SQLite or PostgreSQL)");
    // Exactly one of the subcommands below must be given.
    library->require_subcommand(1);

    auto import = std::make_shared<ImportArguments>();
    CLI::App* importCommand =
        library->add_subcommand("import", "Read a card or backup into the library");
    importCommand->add_option("CARD", import->card, "Card or backup folder")->required();
    importCommand->add_option("--vehicle", import->vehicle,
                              "The vehicle the card belongs to (default: the folder's name)");
    importCommand->add_option("--copy", import->copy,
                              "Copy the recordings into FOLDER (checked on the medium)");
    importCommand
        ->add_option("--stop-minutes", import->stopMinutes,
                     "A stop longer than this ends a trip (default 5)")
        ->check(CLI::PositiveNumber);
    addLibraryArguments(*importCommand, *import);
    onRun(context, importCommand, import, &runImport);

    auto trips = std::make_shared<ScopeArguments>();
    CLI::App* tripsCommand = library->add_subcommand("trips", "List the library's trips");
    addScopeArguments(*tripsCommand, *trips);
    onRun(context, tripsCommand, trips, &runTrips);

    auto search = std::make_shared<LibrarySearchArguments>();
    CLI::App* searchCommand = library->add_subcommand(
        "search", "Find moments over the whole library: hard braking, speeding, signals, GPS");
    addCriteriaOptions(*searchCommand, *search);
    addScopeArguments(*searchCommand, *search);
    // Checked while parsing, so a search with no criterion fails like a missing required option,
    // before anything opens the library.
    searchCommand->callback([&context, search] {
        if (criteriaOf(*search).empty())
            throw CLI::RequiredError("--accel, --speed-over, --signal or --gps-lost");
        context.run = [search] { return runSearch(*search); };
    });

    auto vehicles = std::make_shared<LibraryArguments>();
    CLI::App* vehiclesCommand =
        library->add_subcommand("vehicles", "List the vehicles in the library");
    addLibraryArguments(*vehiclesCommand, *vehicles);
    onRun(context, vehiclesCommand, vehicles, &runVehicles);

    auto imports = std::make_shared<ImportsArguments>();
    CLI::App* importsCommand =
        library->add_subcommand("imports", "List the cards and backups read into the library");
    importsCommand->add_option("--vehicle", imports->vehicle, "Only this vehicle");
    addLibraryArguments(*importsCommand, *imports);
    onRun(context, importsCommand, imports, &runImports);

    auto remove = std::make_shared<RemoveArguments>();
    CLI::App* removeCommand = library->add_subcommand(
        "remove", "Remove a vehicle, a trip or an import from the library (copied files stay)");
    CLI::Option* byVehicle = removeCommand->add_option("--vehicle", remove->vehicle,
                                                       "The vehicle and everything recorded of it");
    CLI::Option* byTrip = removeCommand->add_option(
        "--trip", remove->trip, "The trip (its id in `library trips --json`) and its files");
    CLI::Option* byImport = removeCommand->add_option(
        "--import", remove->import,
        "The import (its id in `library imports`): its files, and the trips only they cover");
    // These exclusions allow at most one of the three options, and the callback below demands at
    // least one.
    byVehicle->excludes(byTrip)->excludes(byImport);
    byTrip->excludes(byImport);
    addLibraryArguments(*removeCommand, *remove);
    removeCommand->callback([&context, remove, byVehicle, byTrip, byImport] {
        if (byVehicle->count() + byTrip->count() + byImport->count() == 0)
            throw CLI::RequiredError("--vehicle, --trip or --import");
        context.run = [remove] { return runRemove(*remove); };
    });
}

}  // namespace dl::cli
