// "search" and "timeline": the card-wide search for moments and the card's coverage
// timeline, over every recording and log of a card (read once, then from the cache beside
// the viewer's settings).
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cardsearch/CardSearch.h"
#include "cardsearch/CardTimeline.h"
#include "cardsearch/HitsCsv.h"
#include "cardsearch/TelemetryCache.h"
#include "catalogue/CardFolder.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliProgress.h"
#include "cli/SearchOptions.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"

namespace dl::cli {
namespace {

using nlohmann::json;

// The options shared by "search" and "timeline", filled in by addCardArguments; the commands hold
// them in a shared_ptr so they outlive parsing until context.run runs.
struct CardArguments {
    std::string card;
    bool json = false;
    bool noCache = false;
};

// Reads the card's telemetry; UserError when the folder is not a card or the user cancels.
CardTelemetry readCard(CliContext& context, const CardArguments& arguments,
                       const std::string& command) {
    AppContext& app = context.app();
    // The folder check comes first; only an existing folder is then tested for recorder folders,
    // whose absence gives the localized "Invalid drive recorder folder." message followed by the
    // path.
    requireFolder(arguments.card);
    if (!hasRecorderFolders(arguments.card))
        throw UserError(
            app.texts.text("Message", "InvalidSDFolder", "Invalid drive recorder folder.") + " " +
            arguments.card);
    CardTelemetryOptions options;
    options.mapType = app.settings.mapType;
    // A cache folder is given only when --no-cache is off and a settings folder is known;
    // otherwise options.cacheFolder keeps its default value.
    if (!arguments.noCache && !app.settings.settingsFolder().empty())
        options.cacheFolder = TelemetryCache::folderIn(app.settings.settingsFolder());
    StderrProgressHost host(command);
    // Only in JSON mode does the progress host get the "reading" status text.
    if (arguments.json) host.setStatusText("reading");
    // The watch lives until readCard returns, so an interrupt during the read sets the host's
    // cancel flag; read then gives an empty optional, which becomes the "cancelled" error.
    InterruptWatch watch(host.cancelFlag());
    std::optional<CardTelemetry> card = CardTelemetry::read(arguments.card, options, host);
    if (!card) throw UserError("cancelled");
    return std::move(*card);
}

// The "read" object of both JSON documents: how many sources, whether they came from the cache,
// the cache file, and whether the cache was saved.
json readJson(const CardTelemetry& card) {
    const CardReadStats& stats = card.stats();
    return {{"files", stats.sources},
            {"fromCache", stats.fromCache},
            {"cacheFile", stats.cacheFile},
            {"cacheSaved", stats.cacheSaved}};
}

// An empty csv means no CSV file; the criteria fields come from addCriteriaOptions.
struct SearchArguments : CardArguments, CriteriaArguments {
    std::string csv;
};

int runSearch(CliContext& context, const SearchArguments& arguments) {
    CardTelemetry card = readCard(context, arguments, "search");
    std::vector<CardHit> hits = searchCard(card, criteriaOf(arguments));
    // saveHitsCsv runs only when --csv was given, and before anything is printed, so a write
    // failure leaves standard output empty.
    if (!arguments.csv.empty() && !saveHitsCsv(arguments.csv, hits))
        throw UserError("cannot write " + arguments.csv);
    if (!arguments.json) {
        printHits(hits);
        return 0;
    }
    // The JSON document has three keys: the card path, the read statistics and the numbered hits.
    json document = {{"card", arguments.card}, {"read", readJson(card)}, {"hits", hitsJson(hits)}};
    std::cout << document.dump(2) << "\n";
    return 0;
}

json segmentJson(const CardTelemetry& card, const TimelineSegment& segment) {
    json out = spanJson(segment.beginMs, segment.endMs);
    out["kind"] = segmentKindName(segment.kind);
    // A negative source index marks a segment with no recording behind it; such a segment has only
    // its span and kind, with no state or path.
    if (segment.source < 0) return out;
    const SourceTelemetry& source = card.sources()[size_t(segment.source)];
    out["state"] = sourceStateName(segment.state);
    out["path"] = card.pathOf(source);
    return out;
}

int runTimeline(CliContext& context, const CardArguments& arguments) {
    CardTelemetry card = readCard(context, arguments, "timeline");
    CardTimeline timeline = buildTimeline(card);
    const LanguageTable& texts = context.app().texts;
    json rows = json::array();
    // Each row is walked by its index, cast to TimelineRow. The JSON rows built here serve both
    // outputs, and the text output reads its titles and counts back from them.
    for (int r = 0; r < kTimelineRowCount; ++r) {
        TimelineRow row = TimelineRow(r);
        json segments = json::array(), gaps = json::array();
        for (const TimelineSegment& segment : timeline.row(row))
            segments.push_back(segmentJson(card, segment));
        for (const TimelineGap& gap : timeline.gapsOf(row))
            gaps.push_back(spanJson(gap.beginMs, gap.endMs));
        rows.push_back({{"row", timelineRowName(row)},
                        {"title", timelineRowTitle(row, texts)},
                        {"segments", segments},
                        {"gaps", gaps}});
    }
    if (!arguments.json) {
        // Text mode prints the card's overall range, or "no recordings", and then one line per
        // row: its title, its number of segments and its number of gaps.
        if (timeline.empty)
            std::cout << "no recordings\n";
        else
            std::cout << momentText(timeline.beginMs) << " - " << momentText(timeline.endMs)
                      << "\n";
        for (const json& row : rows)
            std::cout << row["title"].get<std::string>() << "\t" << row["segments"].size()
                      << " stretches\t" << row["gaps"].size() << " gaps\n";
        return 0;
    }
    json document = {{"card", arguments.card},
                     {"read", readJson(card)},
                     {"empty", timeline.empty},
                     {"rows", rows}};
    // "range" is present only for a timeline that is not empty; "empty" tells a reader which case
    // it has.
    if (!timeline.empty) document["range"] = spanJson(timeline.beginMs, timeline.endMs);
    std::cout << document.dump(2) << "\n";
    return 0;
}

// CARD is required; --json and --no-cache are plain flags that default to false.
void addCardArguments(CLI::App& command, CardArguments& arguments) {
    command.add_option("CARD", arguments.card, "Card or backup folder")->required();
    command.add_flag("--json", arguments.json, "Print one JSON document");
    command.add_flag("--no-cache", arguments.noCache,
                     "Read every file again and leave the card's cache alone");
}

}  // namespace

// The callbacks run after parsing and only store context.run; the card is read when context.run is
// called. Each closure captures its shared_ptr by value, which keeps the parsed arguments alive.
void registerSearchCommands(CLI::App& cli, CliContext& context) {
    auto search = std::make_shared<SearchArguments>();
    CLI::App* command = cli.add_subcommand(
        "search", "Find moments on a whole card: hard braking, speeding, signals, GPS lost");
    addCardArguments(*command, *search);
    addCriteriaOptions(*command, *search);
    command->add_option("--csv", search->csv, "Also save the hits as CSV to FILE");
    command->callback([&context, search] {
        // A search with none of the four criteria is rejected as a CLI::RequiredError during
        // parsing, before any card is read.
        if (criteriaOf(*search).empty())
            throw CLI::RequiredError("--accel, --speed-over, --signal or --gps-lost");
        context.run = [&context, search] { return runSearch(context, *search); };
    });

    auto timeline = std::make_shared<CardArguments>();
    CLI::App* timelineCommand = cli.add_subcommand(
        "timeline", "Show what a card covers: each camera, the sound and the GPS over time");
    addCardArguments(*timelineCommand, *timeline);
    timelineCommand->callback([&context, timeline] {
        context.run = [&context, timeline] { return runTimeline(context, *timeline); };
    });
}

}  // namespace dl::cli
