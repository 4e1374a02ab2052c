// "export-batch": many entries of a card in one format, one job per entry, resumable.
//
//   drivlook-cli export-batch CARD --events all --format mp4 --out DIR [--json]
//   drivlook-cli export-batch CARD --events 0,2 --normal 1 --format csv --out DIR
#include <algorithm>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CardContent.h"
#include "cli/CliCommon.h"
#include "cli/CliGui.h"
#include "drawing/OverlayComposer.h"
#include "export/loaded/BatchExport.h"
#include "export/loaded/HeadlessCard.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"

namespace dl::cli {

namespace {

// Arguments of "export-batch". events and normals hold either "all" or a row list, as entriesOf
// reads them.
struct BatchArguments {
    std::string card, events, normals, format, out;
    bool json = false;
};

// "all", or 0-based rows "0,2,5" of a list with rowCount rows.
std::vector<BatchEntry> entriesOf(const std::string& text, CatalogueList list,
                                  const BatchExport& batch, const char* option) {
    // An option that was not given yields no entries; the command's callback has already required
    // at least one of the two.
    if (text.empty()) return {};
    if (text == "all") return batch.allEntries(list);
    std::vector<BatchEntry> entries;
    std::stringstream rows(text);
    std::string item;
    // Each item must be a whole non-negative integer. std::stoi reports how many characters it
    // used, so "2x" (1 of 2 used) is refused. An empty item from "0,,2" is refused too, since stoi
    // throws and row stays -1.
    while (std::getline(rows, item, ',')) {
        size_t used = 0;
        int row = -1;
        try {
            row = std::stoi(item, &used);
        } catch (const std::exception&) {
        }
        if (used != item.size() || row < 0)
            throw UserError(std::string(option) + " takes all or rows such as 0,2,5, not " + text);
        // Rows are kept in the order written, and duplicates are not removed.
        entries.push_back({list, row});
    }
    return entries;
}

// Each job's progress in steps of ten per cent, with the job's place in the batch.
class StderrBatchHost : public BatchHost {
  public:
    // Called once per job. Resetting the range and lastTenth_ makes the new job's first progress
    // step print even when it matches the previous job's last one.
    void jobStarted(int index, int count, const std::string&) override {
        job_ = "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "]";
        low_ = high_ = 0;
        lastTenth_ = -1;
    }
    void jobFinished(const BatchResult& result) override {
        // Indexed by the numeric BatchState value, so the names follow the enum's order.
        static const char* kStates[] = {"written", "skipped", "failed", "cancelled"};
        std::cerr << "export-batch: " << job_ << " " << fileNameOf(result.output) << " "
                  << kStates[int(result.state)]
                  << (result.reason.empty() ? "" : ": " + result.reason) << "\n";
    }
    void setProgressRange(int low, int high) override { low_ = low, high_ = high; }
    // Maps pos into tenths of the current range and prints only when the tenth changes. With range
    // 0..200, pos 50 gives tenth 2 and prints "20%", and pos 60 then prints nothing. A position at
    // or below low_, or an empty range, prints nothing, and the 10LL keeps the product in 64 bits.
    void setProgressPos(int pos) override {
        if (high_ <= low_ || pos <= low_) return;
        const int tenth = int(10LL * (pos - low_) / (high_ - low_));
        if (tenth == lastTenth_) return;
        lastTenth_ = tenth;
        std::cerr << "export-batch: " << job_ << " " << tenth * 10 << "%\n";
    }
    void setStatusText(const std::string&) override {}
    void finished(int) override {}

  private:
    std::string job_;
    int low_ = 0, high_ = 0, lastTenth_ = -1;
};

// One result as JSON. The list is named "normal" for Normal and "event" for any other list, and
// reason is added only for failed jobs.
nlohmann::json entryJson(const BatchResult& result) {
    nlohmann::json entry{{"list", result.entry.list == CatalogueList::Normal ? "normal" : "event"},
                         {"row", result.entry.row},
                         {"output", result.output}};
    if (result.state == BatchState::Failed) entry["reason"] = result.reason;
    return entry;
}

void printResults(const std::vector<BatchResult>& results, size_t asked, bool json) {
    nlohmann::json written = nlohmann::json::array(), skipped = nlohmann::json::array(),
                   failed = nlohmann::json::array();
    for (const BatchResult& result : results) {
        if (result.state == BatchState::Written) written.push_back(entryJson(result));
        if (result.state == BatchState::Skipped) skipped.push_back(entryJson(result));
        if (result.state == BatchState::Failed) failed.push_back(entryJson(result));
    }
    // The batch counts as cancelled when it stopped before every entry had a result, or when its
    // last result is Cancelled. Cancelled results go into none of the three arrays.
    const bool cancelled = results.size() < asked ||
                           (!results.empty() && results.back().state == BatchState::Cancelled);
    if (json) {
        std::cout << nlohmann::json{{"written", written},
                                    {"skipped", skipped},
                                    {"failed", failed},
                                    {"cancelled", cancelled}}
                         .dump(2)
                  << "\n";
        return;
    }
    std::cout << written.size() << " written, " << skipped.size() << " skipped, " << failed.size()
              << " failed" << (cancelled ? " (cancelled)" : "") << "\n";
    // Text output names only the failures, with their reasons; written and skipped files are only
    // counted.
    for (const nlohmann::json& entry : failed)
        std::cout << "failed: " << entry["output"].get<std::string>() << ": "
                  << entry["reason"].get<std::string>() << "\n";
}

int runExportBatch(CliContext& context, const BatchArguments& arguments) {
    AppContext& app = context.app();
    requireFolder(arguments.card);
    const BatchFormat format = *batchFormatNamed(arguments.format);
    CliGui gui;
    OverlayComposer composer(app.texts);
    composer.setDisplayFormat(app.settings.display);
    HeadlessCard card(app, arguments.card);
    // The card is opened and checked before the BatchExport is built.
    if (!card.opened()) throw UserError("not a recorder card: " + arguments.card);
    BatchExport batch(card, app,
                      {.format = format, .outFolder = arguments.out, .composer = &composer});
    // Event entries come first in the list, then normal ones.
    std::vector<BatchEntry> entries =
        entriesOf(arguments.events, CatalogueList::Event, batch, "--events");
    for (const BatchEntry& entry :
         entriesOf(arguments.normals, CatalogueList::Normal, batch, "--normal"))
        entries.push_back(entry);
    // Also reached when "all" names a list that is empty on this card.
    if (entries.empty()) throw UserError("the card lists no such entries");

    StderrBatchHost host;
    std::vector<BatchResult> results;
    {
        // The watch is scoped to the run, so interrupts are tied to the host's cancel flag only
        // while the jobs run.
        InterruptWatch watch(host.cancelFlag());
        results = batch.run(entries, host);
    }
    printResults(results, entries.size(), arguments.json);
    // Exit 0 only when every asked entry has a result and each was written or skipped; any failure
    // or cancel gives 1.
    const bool allDone =
        results.size() == entries.size() &&
        std::all_of(results.begin(), results.end(), [](const BatchResult& r) {
            return r.state == BatchState::Written || r.state == BatchState::Skipped;
        });
    return allDone ? 0 : 1;
}

}  // namespace

void registerBatchExportCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<BatchArguments>();
    CLI::App* command = cli.add_subcommand(
        "export-batch", "Export many entries of a card, one file per entry; a rerun resumes");
    command->add_option("CARD", arguments->card, "Card folder")->required();
    auto* events = command->add_option("--events", arguments->events,
                                       "Event rows (0-based, e.g. 0,2,5) or all");
    auto* normals = command->add_option("--normal", arguments->normals,
                                        "Normal rows (0-based, e.g. 0,2,5) or all");
    command->add_option("--format", arguments->format, "What each entry becomes")
        ->required()
        ->check(CLI::IsMember({"mp4", "avi", "stills", "gpx", "csv", "kml"}));
    command->add_option("--out", arguments->out, "Folder to write into")->required();
    command->add_flag("--json", arguments->json, "Print what was written, skipped and failed");
    addGpsTimeFlag(*command, context);
    addDisplayOptions(*command, context);
    // Neither --events nor --normal is required on its own, so the callback demands at least one
    // of them.
    command->callback([&context, arguments, events, normals] {
        if (events->count() == 0 && normals->count() == 0)
            throw CLI::RequiredError("--events or --normal");
        context.run = [&context, arguments] { return runExportBatch(context, *arguments); };
    });
}

}  // namespace dl::cli
