// "load": loads ticked event or normal rows as the viewer's Load button does and prints
// what each drive gathered: per channel and for the sound the files taken and where from
// (the chosen file, its group, a companion, or the folder gathered by the drive's span).
// "load-log": loads ticked logs as the viewer's log flow does (time-order check, camera
// previews of the logs' span, one loading run per log) and prints what was loaded.
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/CardLoading.h"
#include "cli/CliArguments.h"

namespace dl::cli {
namespace {

using nlohmann::json;

// Builds a time span as both raw milliseconds and the `cliTimeText` form, so JSON readers get a
// number to compute with and a text to read. Logs, preview files and the loaded span all share
// this shape.
json spanJson(int64_t firstMs, int64_t lastMs) {
    return {{"firstMs", firstMs},
            {"first", cliTimeText(firstMs)},
            {"lastMs", lastMs},
            {"last", cliTimeText(lastMs)}};
}

// Gives each loaded log its path, its record count and the times of its first and last records. A
// log with no records gets only path and count, because `front()` and `back()` need at least one
// record.
json logsJson(const LoadFlows& flows) {
    json logs = json::array();
    for (const auto& log : flows.logs()) {
        const auto records = log->records();
        json entry =
            records.empty() ? json::object() : spanJson(records.front().time, records.back().time);
        entry["path"] = log->path();
        entry["recordCount"] = log->recordCount();
        logs.push_back(entry);
    }
    return logs;
}

// Lists the camera previews for channels 0 to 2. A preview file's span is held in seconds and is
// multiplied by 1000 here, so it has the same millisecond keys as the logs; for example,
// `firstSeconds` 5 becomes `firstMs` 5000.
json previewsJson(const LoadFlows& flows) {
    json previews = json::array();
    for (int c = 0; c < 3; ++c) {
        json files = json::array();
        for (const PreviewFile& file : flows.preview(c).files()) {
            json entry = spanJson(file.firstSeconds * 1000, file.lastSeconds * 1000);
            entry["path"] = file.path;
            files.push_back(entry);
        }
        previews.push_back({{"channel", c}, {"files", files}});
    }
    return previews;
}

// With `--json`, prints the span, the logs, the previews and the entry lines in one document.
// Otherwise it prints the span, each entry line and a file count per preview. The JSON `channel`
// is 0-based while the text label is ch1 to ch3.
void printLoaded(const LoadFlows& flows, bool asJson) {
    // The flows keep the loaded logs' span in seconds, and it is scaled to milliseconds for
    // `spanJson` and `cliTimeText`.
    const int64_t beginMs = flows.logBeginSeconds() * 1000, endMs = flows.logEndSeconds() * 1000;
    if (asJson) {
        json document = {{"span", spanJson(beginMs, endMs)},
                         {"logs", logsJson(flows)},
                         {"previews", previewsJson(flows)},
                         {"entries", flows.loadedEntryLines()}};
        std::cout << document.dump(2) << "\n";
        return;
    }
    std::cout << "span: " << cliTimeText(beginMs) << " - " << cliTimeText(endMs) << "\n";
    for (const std::string& line : flows.loadedEntryLines())
        std::cout << line << "\n";
    for (int c = 0; c < 3; ++c)
        std::cout << "preview ch" << c + 1 << ": " << flows.preview(c).files().size() << " files\n";
}

struct LoadLogArguments {
    std::string card;
    std::vector<int> rows;
    bool json = false;
};

// Checks the requested rows against the card's log list before loading, so a bad row stops the
// command before any log is read. The rows are loaded in the order given, which stands for the
// order they were ticked.
int runLoadLog(CliContext& context, const LoadLogArguments& args) {
    CardLoading card(context.app(), args.card);
    requireRows(args.rows, card.lists().logRows.size(), "log");
    card.load(CatalogueList::Log, args.rows);
    printLoaded(card.flows(), args.json);
    return 0;
}

// ---- load ---------------------------------------------------------------------------

struct LoadArguments {
    std::string card;
    std::vector<int> eventRows, normalRows;
    bool json = false;
};

// Indexed by track number, both by `keyChannel()` and by the loop in `driveJson`, which runs from
// 0 to `CDriveRecInfo::kAudioTrack`. The entries must therefore stay in track order with one per
// track.
const char* const kTrackNames[] = {"ch1", "ch2", "ch3", "audio"};

// Strips the card folder and its slash from the front of a path; any other path is returned whole.
// Checking for `root + "/"` rather than `root` alone keeps "/card2/a" from being cut when the root
// is "/card". For example, root "/m/card" and "/m/card/EVENT/a.avi" give "EVENT/a.avi".
std::string relativeToCard(const std::string& root, const std::string& path) {
    return path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size() + 1) : path;
}

// The audio track reads its files from `drive.audio()` and every other track from
// `drive.channel(track)`. Each file's data path is made relative to the card.
std::vector<std::string> trackFiles(CDriveRecInfo& drive, int track, const std::string& root) {
    std::vector<std::string> files;
    if (track == CDriveRecInfo::kAudioTrack) {
        for (int i = 0; i < drive.audio().fileCount(); ++i)
            files.push_back(relativeToCard(root, drive.audio().file(i).GetDataPath()));
        return files;
    }
    for (int i = 0; i < drive.channel(track).fileCount(); ++i)
        files.push_back(relativeToCard(root, drive.channel(track).file(i).GetDataPath()));
    return files;
}

// Summarises one loaded drive for both the JSON and the text output. Every file of a track is
// tagged with the same `drive.origin(track)`, so the `from` value describes the whole track, not
// the single file.
json driveJson(CDriveRecInfo& drive, int row, const std::string& text, const std::string& root) {
    json document = {{"row", row},
                     {"text", text},
                     {"path", relativeToCard(root, drive.chosenPath())},
                     {"keyChannel", kTrackNames[drive.keyChannel()]},
                     {"codingMode", int(drive.codingMode())},
                     {"begin", cliMillisText(drive.beginMs())},
                     {"beginMs", drive.beginMs()},
                     {"end", cliMillisText(drive.endMs())},
                     {"endMs", drive.endMs()}};
    for (int track = 0; track <= CDriveRecInfo::kAudioTrack; ++track) {
        json files = json::array();
        for (const std::string& path : trackFiles(drive, track, root))
            files.push_back({{"path", path}, {"from", drive.origin(track)}});
        document[kTrackNames[track]] = files;
    }
    return document;
}

// Reads back only the JSON built by `driveJson`, so the text and JSON outputs cannot disagree. A
// track with no files prints "-" in place of paths.
void printDrive(const json& drive) {
    std::cout << "row " << drive["row"].get<int>() << ":" << drive["text"].get<std::string>()
              << "\n"
              << "  path\t" << drive["path"].get<std::string>() << "\n"
              << "  key\t" << drive["keyChannel"].get<std::string>() << "\tcoding mode "
              << drive["codingMode"].get<int>() << "\n"
              << "  begin\t" << drive["begin"].get<std::string>() << "\t"
              << drive["beginMs"].get<int64_t>() << "\n"
              << "  end\t" << drive["end"].get<std::string>() << "\t"
              << drive["endMs"].get<int64_t>() << "\n";
    for (const char* track : kTrackNames) {
        if (drive[track].empty()) std::cout << "  " << track << "\t-\n";
        for (const json& file : drive[track])
            std::cout << "  " << track << "\t" << file["from"].get<std::string>() << "\t"
                      << file["path"].get<std::string>() << "\n";
    }
}

// Only one list is loaded. `--normal` excludes `--event`, and the callback demands one of them, so
// `rows` is never empty here.
int runLoad(CliContext& context, const LoadArguments& args) {
    CardLoading card(context.app(), args.card);
    const bool events = !args.eventRows.empty();
    const std::vector<int>& rows = events ? args.eventRows : args.normalRows;
    requireRows(rows, (events ? card.lists().eventRows.size() : card.lists().normalRows.size()),
                events ? "event" : "normal");
    card.load(events ? CatalogueList::Event : CatalogueList::Normal, rows);
    const std::vector<std::string> lines = card.flows().loadedEntryLines();
    json drives = json::array();
    // Drive k of the session is paired with `rows[k]`, since the drives are filled in the order
    // the rows were passed to `load`. The entry text is left empty when there are fewer loaded
    // lines than rows.
    for (size_t k = 0; k < rows.size(); ++k)
        drives.push_back(driveJson(*card.session().drives().drive(int(k)), rows[k],
                                   k < lines.size() ? lines[k] : std::string(), card.cardFolder()));
    if (args.json) {
        std::cout << json{{"list", events ? "event" : "normal"}, {"drives", drives}}.dump(2)
                  << "\n";
        return 0;
    }
    for (const json& drive : drives)
        printDrive(drive);
    return 0;
}

// The arguments live in a `shared_ptr` captured by both lambdas, so they outlive this function.
// Parsing only checks the arguments and stores `context.run`, and the loading happens later when
// the caller invokes it.
void registerLoad(CLI::App& cli, CliContext& context) {
    auto args = std::make_shared<LoadArguments>();
    CLI::App* command = cli.add_subcommand(
        "load", "Load event or normal rows and show the files each drive gathered");
    command->add_option("CARD", args->card, "Card folder")->required();
    auto* event =
        command->add_option("--event", args->eventRows, "Event rows (0-based), in the order ticked")
            ->delimiter(',')
            ->check(rowValue());
    command->add_option("--normal", args->normalRows, "Normal rows (0-based), in the order ticked")
        ->delimiter(',')
        ->check(rowValue())
        ->excludes(event);
    command->add_flag("--json", args->json, "Print what was loaded as JSON");
    command->callback([&context, args] {
        // The option settings can only make `--event` and `--normal` exclusive, so the case where
        // neither is given is refused here as a missing required option.
        if (args->eventRows.empty() && args->normalRows.empty())
            throw CLI::RequiredError("--event or --normal");
        context.run = [&context, args] { return runLoad(context, *args); };
    });
}

}  // namespace

// Registers "load" and then "load-log". For "load-log", `--log` is required, so `runLoadLog`
// always receives at least one row.
void registerLoadCommands(CLI::App& cli, CliContext& context) {
    registerLoad(cli, context);
    auto args = std::make_shared<LoadLogArguments>();
    CLI::App* command =
        cli.add_subcommand("load-log", "Load logs with the camera previews of their span");
    command->add_option("card", args->card, "Card folder")->required();
    command->add_option("--log", args->rows, "Log rows (0-based), in the order ticked")
        ->required()
        ->delimiter(',')
        ->check(rowValue());
    command->add_flag("--json", args->json, "Print what was loaded as JSON");
    command->callback([&context, args] {
        context.run = [&context, args] { return runLoadLog(context, *args); };
    });
}

}  // namespace dl::cli
