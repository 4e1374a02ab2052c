// "export-gpx" and "export-csv": the route and telemetry of logs, or of a loaded event or
// normal row's frames, as a GPX 1.1 document or an RFC 4180 table.
//
//   drivlook-cli export-gpx LOG... --out F.gpx
//   drivlook-cli export-gpx CARD --event R|--normal R --out F.gpx
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "catalogue/EntryInfo.h"
#include "cli/CardContent.h"
#include "cli/CliCommon.h"
#include "export/CsvTable.h"
#include "export/GpxDocument.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"
#include "export/loaded/LoadedTelemetry.h"
#include "platform/FileSearch.h"

namespace dl::cli {

namespace {

// A row of -1 means that no row was chosen; addOptions makes --event and --normal exclude each
// other.
struct TelemetryArguments {
    std::vector<std::string> sources;  // logs, or one card folder
    int eventRow = -1;
    int normalRow = -1;
    std::string out;
    bool overwrite = false;
    bool json = false;
};

// The telemetry of the sources: the logs given, or the chosen row's key camera frames.
std::vector<TelemetryTrack> tracksOf(AppContext& app, const TelemetryArguments& arguments,
                                     bool& fromFrames) {
    std::vector<TelemetryTrack> tracks;
    // fromFrames reports back which mode was used; runExportGpx uses it to ask for one point per
    // second.
    fromFrames = arguments.eventRow >= 0 || arguments.normalRow >= 0;
    if (!fromFrames) {
        // A log on a card: the card's event recordings name the events of its seconds.
        std::map<std::string, std::vector<EventSpan>> eventsOfCard;
        // eventsOfCard keeps each card's event spans, so a card holding several of the given logs
        // is read only once; a log not on a card gets an empty span list.
        for (const auto& log : loadLogFiles(arguments.sources, app.settings.mapType)) {
            std::optional<std::string> card = cardRootOfLog(log->path());
            if (card && !eventsOfCard.count(*card)) eventsOfCard[*card] = cardEventSpans(*card);
            // Only a nonzero showGpsTime setting counts as true.
            tracks.push_back(telemetryOfLog(*log, app.settings.showGpsTime != 0,
                                            card ? eventsOfCard[*card] : std::vector<EventSpan>{}));
        }
        return tracks;
    }
    // Row mode takes exactly one source, the card folder; any other count is a user error.
    if (arguments.sources.size() != 1) throw UserError("--event and --normal take one CARD");
    // The card content is loaded for the chosen row, and its drive, time correction, recorder zone
    // and card root produce a single track.
    CardContent content(app, {.card = arguments.sources.front(),
                              .eventRow = arguments.eventRow,
                              .normalRow = arguments.normalRow});
    tracks.push_back(telemetryOfDrive(content.drive(), content.timeCorrection(),
                                      content.recorderZone(), content.cardRoot()));
    return tracks;
}

// A size of 0 or more means the file exists. The check runs before any source is read, so a
// refused export reads nothing.
void refuseExisting(const TelemetryArguments& arguments) {
    if (!arguments.overwrite && fileSize(arguments.out) >= 0)
        throw UserError(arguments.out + " exists (--overwrite replaces it)");
}

void write(const std::string& path, const std::string& text) {
    // A non-empty FileError becomes a UserError carrying its text.
    FileError error = ReplacingFile::writeWhole(path, text);
    if (!error.empty()) throw UserError(error.text());
}

// The order is: refuse an existing file, read the tracks, write the document, then count and
// report; the counts come from the same tracks and options that the document was written from.
int runExportGpx(CliContext& context, const TelemetryArguments& arguments) {
    AppContext& app = context.app();
    refuseExisting(arguments);
    bool fromFrames = false;
    std::vector<TelemetryTrack> tracks = tracksOf(app, arguments, fromFrames);
    GpxOptions options;
    options.description = telemetryDescriptionOf(tracks);
    options.onePointPerSecond = fromFrames;
    // Event kinds are named from the language table.
    options.eventName = [&app](int kind) { return GetEventTypeName(kind, app.texts); };
    write(arguments.out, gpxDocument(tracks, options));
    GpxCounts counts = gpxCounts(tracks, options);
    if (arguments.json)
        std::cout << nlohmann::json{{"path", arguments.out},
                                    {"tracks", tracks.size()},
                                    {"points", counts.points},
                                    {"waypoints", counts.waypoints},
                                    {"notes", zoneNotesOf(tracks)}}
                         .dump(2)
                  << "\n";
    else
        std::cout << arguments.out << " (" << counts.points << " track points, " << counts.waypoints
                  << " waypoints)\n";
    // In text mode the zone notes follow the summary line; in JSON they appear under "notes"
    // instead.
    if (!arguments.json)
        for (const std::string& note : zoneNotesOf(tracks))
            std::cout << note << "\n";
    return 0;
}

int runExportCsv(CliContext& context, const TelemetryArguments& arguments) {
    AppContext& app = context.app();
    refuseExisting(arguments);
    bool fromFrames = false;
    std::vector<TelemetryTrack> tracks = tracksOf(app, arguments, fromFrames);
    write(arguments.out, csvTable(
                             tracks, [&app](int kind) { return GetEventTypeName(kind, app.texts); },
                             app.settings.display));
    // The reported row count is the total over all tracks.
    size_t rows = 0;
    for (const TelemetryTrack& track : tracks)
        rows += track.rows.size();
    if (arguments.json)
        std::cout << nlohmann::json{{"path", arguments.out},
                                    {"rows", rows},
                                    {"notes", zoneNotesOf(tracks)}}
                         .dump(2)
                  << "\n";
    else
        std::cout << arguments.out << " (" << rows << " rows)\n";
    if (!arguments.json)
        for (const std::string& note : zoneNotesOf(tracks))
            std::cout << note << "\n";
    return 0;
}

// SOURCE and --out are required. Because only --normal excludes --event, setting both options is a
// parse error.
void addOptions(CLI::App& command, TelemetryArguments& arguments) {
    command.add_option("SOURCE", arguments.sources, "GPS/sensor logs (.log), or one card folder")
        ->required();
    auto* event = command.add_option("--event", arguments.eventRow, "Event row (0-based)");
    command.add_option("--normal", arguments.normalRow, "Normal row (0-based)")->excludes(event);
    command.add_option("--out", arguments.out, "The file to write")->required();
    command.add_flag("--overwrite", arguments.overwrite, "Replace an existing file");
    command.add_flag("--json", arguments.json, "Print the result as JSON");
}

}  // namespace

// Both commands get the GPS-time flag, and export-csv also gets the display options. Each callback
// only stores context.run, which owns the shared arguments.
void registerTelemetryExportCommands(CLI::App& cli, CliContext& context) {
    auto gpx = std::make_shared<TelemetryArguments>();
    CLI::App* gpxCommand = cli.add_subcommand(
        "export-gpx", "Write the route of logs or of a loaded row as a GPX 1.1 document");
    addOptions(*gpxCommand, *gpx);
    addGpsTimeFlag(*gpxCommand, context);
    gpxCommand->callback(
        [&context, gpx] { context.run = [&context, gpx] { return runExportGpx(context, *gpx); }; });
    auto csv = std::make_shared<TelemetryArguments>();
    CLI::App* csvCommand = cli.add_subcommand(
        "export-csv", "Write the telemetry of logs or of a loaded row as a CSV table");
    addOptions(*csvCommand, *csv);
    addGpsTimeFlag(*csvCommand, context);
    addDisplayOptions(*csvCommand, context);
    csvCommand->callback(
        [&context, csv] { context.run = [&context, csv] { return runExportCsv(context, *csv); }; });
}

}  // namespace dl::cli
