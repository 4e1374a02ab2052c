// "clock": the recorder's clock against GPS for every log of a card: the time zone the
// recorder was set to and the clock's error.
//
//   drivlook-cli clock CARD [--json]
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/CardContent.h"
#include "cli/CardLoading.h"
#include "formats/LogClock.h"
#include "platform/FileSearch.h"

namespace dl::cli {

namespace {

// Measures the recorder's clock against GPS for each log row of a card's catalogue and prints one
// text line per log or, with --json, a single {"logs": [...]} document. registerClockCommands
// binds CARD and --json to a shared ClockArguments and, when CLI11 selects "clock", only stores a
// closure in context.run. runClock opens the card through a CardCatalogue, gathers the paths of
// its log rows, and loads them with loadLogFiles. It passes each log's records to measureLogClock
// and turns each resulting LogClock into one JSON row with clockJson.
struct ClockArguments {
    std::string card;
    bool json = false;
};

// A log whose clock could not be measured gets only its name and measured=false; the other fields
// are left out rather than written as zeros, and "warning" is decided by clockNeedsWarning.
nlohmann::json clockJson(const std::string& path, const LogClock& clock) {
    nlohmann::json row = {{"log", fileNameOf(path)}, {"measured", clock.measured}};
    if (!clock.measured) return row;
    row["samples"] = clock.samples;
    row["offsetMs"] = clock.offsetMs;
    row["zone"] = LogClock::zoneText(clock.zoneMinutes);
    row["zoneMinutes"] = clock.zoneMinutes;
    row["errorMs"] = clock.errorMs;
    row["warning"] = clockNeedsWarning(clock);
    return row;
}

int runClock(CliContext& context, const ClockArguments& arguments) {
    AppContext& app = context.app();
    CliLoadingScreen screen(app.texts);
    CatalogueView view;
    NoRemovableDevices devices;
    CardCatalogue catalogue(app.texts, view, screen, devices, app.loadedKind);
    catalogue.setDamagedFiles(damagedFilesOf(app.settings));
    catalogue.openCard(arguments.card, false);
    // An empty card folder after openCard is how a path that is not a recorder card shows up, so
    // it is refused here before any log is read.
    if (catalogue.GetCardFolder().empty())
        throw UserError("not a recorder card: " + arguments.card);
    std::vector<std::string> paths;
    for (const CatalogueRow& row : catalogue.lists().logRows)
        paths.push_back(row.path);
    // A card with no log rows is an error rather than an empty result, so neither the text nor the
    // JSON output is ever empty on success.
    if (paths.empty()) throw UserError("no logs on " + arguments.card);
    nlohmann::json rows = nlohmann::json::array();
    // Rows are built in both modes; in text mode each log's line is printed as soon as it is
    // measured, while JSON waits for the whole list.
    for (const auto& log : loadLogFiles(paths, app.settings.mapType)) {
        LogClock clock = measureLogClock(log->records());
        rows.push_back(clockJson(log->path(), clock));
        if (!arguments.json)
            std::cout << fileNameOf(log->path()) << ": " << clockCheckText(clock) << "\n";
    }
    // The JSON document is printed once, after the loop, so stdout holds exactly one document.
    if (arguments.json) std::cout << nlohmann::json{{"logs", rows}}.dump(2) << "\n";
    return 0;
}

}  // namespace

void registerClockCommands(CLI::App& cli, CliContext& context) {
    // The arguments live in a shared_ptr because both lambdas copy it and run after this function
    // returns; context is captured by reference and must outlive the parse and the run.
    auto arguments = std::make_shared<ClockArguments>();
    CLI::App* command = cli.add_subcommand(
        "clock", "The recorder's time zone and clock error against GPS, per log of a card");
    command->add_option("CARD", arguments->card, "Card or backup folder")->required();
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback([&context, arguments] {
        context.run = [&context, arguments] { return runClock(context, *arguments); };
    });
}

}  // namespace dl::cli
