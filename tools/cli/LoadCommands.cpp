// "load-log": loads ticked logs as the viewer's log flow does (time-order check, camera
// previews of the logs' span, one loading run per log) and prints what was loaded.
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/CardLoading.h"

namespace dl::cli {
namespace {

using nlohmann::json;

json spanJson(int64_t firstMs, int64_t lastMs) {
    return {{"firstMs", firstMs},
            {"first", cliTimeText(firstMs)},
            {"lastMs", lastMs},
            {"last", cliTimeText(lastMs)}};
}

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

void printLoaded(const LoadFlows& flows, bool asJson) {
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

int runLoadLog(CliContext& context, const LoadLogArguments& args) {
    CardLoading card(context.app(), args.card);
    card.load(ViewerSession::kLogList, args.rows);
    printLoaded(card.flows(), args.json);
    return 0;
}

}  // namespace

void registerLoadCommands(CLI::App& cli, CliContext& context) {
    auto args = std::make_shared<LoadLogArguments>();
    CLI::App* command =
        cli.add_subcommand("load-log", "Load logs with the camera previews of their span");
    command->add_option("card", args->card, "Card folder")->required();
    command->add_option("--log", args->rows, "Log rows (0-based), in the order ticked")
        ->required()
        ->delimiter(',');
    command->add_flag("--json", args->json, "Print what was loaded as JSON");
    command->callback([&context, args] {
        context.run = [&context, args] { return runLoadLog(context, *args); };
    });
}

}  // namespace dl::cli
