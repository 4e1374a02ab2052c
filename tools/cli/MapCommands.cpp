// "serve-map": runs the local map server as the viewer does, prints the page calls the
// viewer would make for a route (one JSON array per line after "CALL "), and logs every
// position request the page sends ("POSITION lat lng entry frame"). With --mbtiles the
// OpenStreetMap page takes its tiles from that offline map file.
// "make-sample-tiles": writes a small offline map file (MBTiles) of coloured tiles.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/CardLoading.h"
#include "cli/CliCommon.h"
#include "mapcore/DriveMapLog.h"
#include "mapcore/MapMarkers.h"
#include "mapcore/MapPageFiles.h"
#include "mapcore/MapScriptArguments.h"
#include "mapserver/CNQClientSock.h"
#include "mapserver/CNQServerSock.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleTiles.h"

namespace dl::cli {

namespace {

// Defaults: the OpenStreetMap page, the first map port, the default Leaflet folder and the client
// socket's own request timeout. An empty `card`, `routeFile`, `load` or `mbtiles` means that
// feature is off.
struct ServeMapArguments {
    int mapType = kMapTypeOpenStreetMap;
    int port = kFirstMapPort;
    bool demoRoute = false;
    std::string routeFile;
    std::string leafletFolder = defaultLeafletFolder();
    bool requestLog = false;
    std::string card;
    std::string load;  // "event:ROWS" or "normal:ROWS"
    std::string mbtiles;
    int requestTimeoutMs = CNQClientSock::kRequestTimeoutMs;
};

// Three event entries near Nagoya; entry 0 drives north-east for 45 s with a record
// every 500 ms, of which every fourth is not a key record.
std::vector<VectorEntryLog> demoEntries() {
    std::vector<VectorEntryLog> entries;
    VectorEntryLog::File drive;
    // Record i is stamped at i × 500 ms, so the 90 records span 44.5 s. Every fourth record (i % 4
    // == 3) gets kind 3 instead of 2, and the first two are not flagged valid. Each step moves
    // 0.00004° north and 0.00006° east, so record 89 is near 35.17356, 136.88534.
    for (int i = 0; i < 90; ++i)
        drive.push_back({1'700'000'000'000LL + i * 500, i % 4 == 3 ? 3 : 2, i >= 2,
                         35.170000 + i * 0.00004, 136.880000 + i * 0.00006});
    entries.push_back(VectorEntryLog::eventLog(drive));
    entries.push_back(
        VectorEntryLog::eventLog({{1'700'000'100'000LL, 2, true, 35.1755, 136.8790}}));
    // The third entry has a single record not flagged valid and no position.
    entries.push_back(VectorEntryLog::eventLog({{1'700'000'200'000LL, 2, false, 0, 0}}));
    return entries;
}

// One entry from a text file of "latitude,longitude" lines, one record per second.
std::vector<VectorEntryLog> routeFileEntries(const std::string& path) {
    // Lines that do not read as two numbers are skipped, and a line ending "\r\n" still reads
    // because `sscanf` stops at the carriage return. Times come from the count of records kept, so
    // skipped lines leave no gap: the third good line is stamped 2000 ms whatever came before it.
    std::optional<std::string> text = readFileBytes(path);
    if (!text) throw UserError("cannot read route file " + path);
    VectorEntryLog::File records;
    size_t pos = 0;
    while (pos < text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        double latitude = 0, longitude = 0;
        std::string line = text->substr(pos, end - pos);
        if (std::sscanf(line.c_str(), "%lf,%lf", &latitude, &longitude) == 2)
            records.push_back(
                {static_cast<int64_t>(records.size()) * 1000, 2, true, latitude, longitude});
        // After the last line `pos` passes the end of the text, which ends the loop.
        pos = end + 1;
    }
    return {VectorEntryLog::eventLog(records)};
}

// Prints a JSON array of the name followed by its arguments. `std::endl` flushes, so a process
// reading the output sees each call as soon as it is made.
void printCall(const std::string& name, const std::vector<std::string>& arguments) {
    nlohmann::json call = nlohmann::json::array({name});
    for (const std::string& argument : arguments)
        call.push_back(argument);
    std::cout << "CALL " << call.dump() << std::endl;
}

// The calls the map synchroniser makes once the page has loaded with entry 0 current:
// initialize, the markers, the route, and the position (the route's first point).
void printPageCalls(const std::vector<CInfoMapObject>& markers, const std::vector<MapPoint>& route,
                    int port) {
    printCall("initialize", {"http://127.0.0.1:" + std::to_string(port)});
    for (const CInfoMapObject& marker : markers)
        if (marker.point) printCall("addRoute", pointArguments(*marker.point));
    printCall("clearRoute", {});
    for (const MapPoint& point : route)
        printCall("addSingleRoute", pointArguments(point));
    printCall("drawRoute", {"0"});
    // An empty route sends `noData`; otherwise the page is centred on the route's first point, for
    // entry 0.
    if (route.empty())
        printCall("noData", {});
    else
        printCall("doMoveCenter", moveCenterArguments(0, route[0].latitude, route[0].longitude));
}

// Each entry gets an event marker by its row, and only entry 0's thinned route is drawn. No
// entries gives markers for none and an empty route.
void printPageCalls(const std::vector<VectorEntryLog>& entries, int port) {
    auto markers = BuildEventMarkers(static_cast<int>(entries.size()),
                                     [&](int row) { return EventEntryMarker(row, entries[row]); });
    printPageCalls(markers,
                   entries.empty() ? std::vector<MapPoint>{} : ThinEventRoute(0, entries[0]), port);
}

// "event:0,2" or "normal:1" as the kind's name and its rows.
std::pair<std::string, std::vector<int>> parseLoadRows(const std::string& text) {
    // Without a colon, `substr(0, npos)` takes the whole text as the kind, and the `npos` check
    // then refuses it.
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    if (colon == std::string::npos || (kind != "event" && kind != "normal"))
        throw UserError("--load takes event:ROWS or normal:ROWS, not " + text);
    std::vector<int> rows;
    size_t pos = colon + 1;
    // The `<=` test also reads the piece after the last comma. "event:0,2" gives rows 0 and 2, but
    // "event:" or "event:1," ends with an empty piece, which `stoi` refuses, so the command stops
    // with an error.
    while (pos <= text.size()) {
        size_t end = std::min(text.find(',', pos), text.size());
        try {
            rows.push_back(std::stoi(text.substr(pos, end - pos)));
        } catch (const std::exception&) {
            throw UserError("not a row number in --load " + text);
        }
        pos = end + 1;
    }
    return {kind, rows};
}

// Loads the card's entries as the viewer's Load button does and prints the page calls
// for the loaded markers and the first entry's route.
void printCardPageCalls(CliContext& context, const ServeMapArguments& arguments, int port) {
    CardLoading card(context.app(), arguments.card);
    auto [kind, rows] = parseLoadRows(arguments.load.empty() ? "event:0" : arguments.load);
    requireRows(rows,
                kind == "event" ? card.lists().eventRows.size() : card.lists().normalRows.size(),
                kind);
    const CatalogueList list = kind == "event" ? CatalogueList::Event : CatalogueList::Normal;
    card.load(list, rows);
    LoadedDrives& drives = card.session().drives();
    const CDriveRecInfo* first = drives.drive(0);
    printPageCalls(DriveMarkers(drives, loadedKindOf(list)),
                   first ? DriveRoute(*first, 0) : std::vector<MapPoint>{}, port);
}

// The `QCoreApplication` runs the event loop the server needs. Its `argc` and `argv` are locals
// that stay alive until `exec` returns, as Qt requires.
int serveMap(CliContext& context, const ServeMapArguments& arguments) {
    int argc = 1;
    char name[] = "drivlook-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // Missing map files, then a failed offline map, stop the command before any socket is opened.
    std::vector<std::string> missing = missingMapFiles(context.programFolder, arguments.mapType);
    if (!missing.empty()) throw UserError("map file missing: " + missing.front());
    MapAssets assets =
        loadMapAssets(context.programFolder, arguments.leafletFolder, arguments.mbtiles);
    if (!assets.offlineMapError.empty()) throw UserError(assets.offlineMapError);
    MapReplyBuilder builder(std::move(assets));
    builder.setMapType(arguments.mapType);
    // Every position request is printed and answered as moved, whatever it asks for.
    builder.setPositionHandler([](const PositionRequest& request) {
        std::cout << "POSITION " << formatDegrees(request.latitude) << " "
                  << formatDegrees(request.longitude) << " " << request.entry << " "
                  << request.frame << std::endl;
        return PositionAnswer::Moved;
    });
    if (arguments.requestLog)
        builder.setRequestLogger([](std::string_view line, int length) {
            // The logged line has its trailing carriage return removed so each log entry stays on
            // one output line.
            if (line.ends_with('\r')) line.remove_suffix(1);
            std::cout << "REQUEST " << length << " " << line << std::endl;
        });
    CNQServerSock server(builder);
    server.setRequestTimeoutMs(arguments.requestTimeoutMs);
    int port = arguments.port;
    bool inMapRange = port >= kFirstMapPort && port < kFirstMapPort + kMapPortCount;
    // Ports inside the map range go through `Start`, which the option's help describes as a first
    // port to try. Any other port goes through `Listen` as given.
    bool listening = inMapRange ? server.Start(port) : server.Listen(port);
    if (!listening) throw UserError("cannot listen on 127.0.0.1:" + std::to_string(port));
    // Reads back the port actually bound, since 0 or a range start may end on another port. The
    // page calls must use this port in `initialize`.
    port = server.serverPort();
    std::cout << "Serving http://127.0.0.1:" << port << "/ with map type " << arguments.mapType
              << std::endl;
    if (const MbTilesFile* tiles = builder.assets().offlineMap.get())
        std::cout << "Offline map " << tiles->path() << ": " << tiles->info().format
                  << " tiles, zoom " << tiles->info().minZoom << " to " << tiles->info().maxZoom
                  << std::endl;
    // The demo, the route file and the card can all be given, and each prints its own set of calls
    // one after another.
    if (arguments.demoRoute) printPageCalls(demoEntries(), port);
    if (!arguments.routeFile.empty()) printPageCalls(routeFileEntries(arguments.routeFile), port);
    if (!arguments.card.empty()) printCardPageCalls(context, arguments, port);
    // Blocks in the event loop, serving requests until the application quits, and returns its exit
    // code.
    return application.exec();
}

// The file is written only when `context.run` is invoked. A failed write is reported with the
// error text that `writeSampleTiles` fills in.
void registerSampleTilesCommand(CLI::App& cli, CliContext& context) {
    auto out = std::make_shared<std::string>();
    auto options = std::make_shared<samplecard::SampleTilesOptions>();
    CLI::App* command = cli.add_subcommand(
        "make-sample-tiles", "Write a small offline map file (MBTiles) of coloured tiles");
    command->add_option("OUT", *out, "The .mbtiles file to write")->required();
    command->add_option("--format", options->format, "Tile format")
        ->check(CLI::IsMember({"png", "jpg"}))
        ->capture_default_str();
    command->callback([&context, out, options] {
        context.run = [out, options] {
            std::string error;
            if (!samplecard::writeSampleTiles(*out, *options, error))
                throw UserError("cannot write " + *out + ": " + error);
            std::cout << "Sample tiles written to " << *out << "\n";
            return 0;
        };
    });
}

}  // namespace

// Every option is stored in one shared argument set that both lambdas keep alive. `serveMap` runs
// only through `context.run`, after parsing.
void registerMapCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<ServeMapArguments>();
    CLI::App* serve = cli.add_subcommand(
        "serve-map", "Serve the map page on 127.0.0.1 and log the positions it asks for");
    serve
        ->add_option("--map-type", arguments->mapType,
                     "1 Google, 2 Naver, 5 OpenStreetMap, other: header only")
        ->capture_default_str();
    serve
        ->add_option("--port", arguments->port,
                     "First port to try within 9865..9874; any other port is used as "
                     "given (0: a free port)")
        ->capture_default_str();
    serve->add_flag("--demo-route", arguments->demoRoute,
                    "Print the page calls for three built-in events near Nagoya");
    serve->add_option("--route-file", arguments->routeFile,
                      "Print the page calls for a route of \"latitude,longitude\" lines");
    serve->add_option("--leaflet-folder", arguments->leafletFolder, "Leaflet's files")
        ->capture_default_str();
    serve->add_option("--card", arguments->card,
                      "Print the page calls for entries of this card (see --load)");
    serve->add_option("--load", arguments->load,
                      "The card's entries to load: event:ROWS or normal:ROWS (default event:0)");
    serve->add_flag("--port-log", arguments->requestLog,
                    "Log every request with its reply length (\"REQUEST length line\")");
    serve
        ->add_option("--mbtiles", arguments->mbtiles,
                     "Serve this offline map file (MBTiles) to the OpenStreetMap page")
        ->check(CLI::ExistingFile);
    serve
        ->add_option("--request-timeout", arguments->requestTimeoutMs,
                     "Milliseconds a client may take to send its request line")
        ->check(CLI::Range(1, 600000))
        ->capture_default_str();
    serve->callback([&context, arguments] {
        context.run = [&context, arguments] { return serveMap(context, *arguments); };
    });
    registerSampleTilesCommand(cli, context);
}

}  // namespace dl::cli
