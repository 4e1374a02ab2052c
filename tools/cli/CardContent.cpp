/*
 * Turns card-related command-line options into values and loads one chosen row of a card.
 * parseCameraList and loadLogFiles read option values, addCardRowOptions and requireOneRow set up
 * and check the row options, and CardContent opens the card, loads the chosen row and keeps the
 * loaded drive or log previews. exportInputs and the time bounds are read from what was loaded.
 * When several row options are set, the row kind is taken in a fixed order: log, then memo, then
 * event, then normal.
 */
#include "cli/CardContent.h"

#include <cstdio>
#include <sstream>

#include "cli/CliArguments.h"
#include "formats/RecorderTime.h"

namespace dl::cli {

// Each listed camera sets one bit, camera n at bit n-1, so "1,3" gives 0b101, which is 5. An empty
// text gives 0, and a repeated camera sets the same bit again.
int parseCameraList(const std::string& text) {
    int bits = 0;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        if (item != "1" && item != "2" && item != "3")
            throw UserError("--cameras lists 1, 2 and 3, not " + text);
        bits |= 1 << (item[0] - '1');
    }
    return bits;
}

// Loads each path in order. A missing file or a failed load throws, so either every log is
// returned or none.
std::vector<std::unique_ptr<CInfoLogFile>> loadLogFiles(const std::vector<std::string>& paths,
                                                        int mapType) {
    std::vector<std::unique_ptr<CInfoLogFile>> logs;
    for (const std::string& path : paths) {
        requireFile(path);
        auto log = std::make_unique<CInfoLogFile>();
        NullWorkerHost host;
        if (log->Load(path, host, mapType) != CInfoLogFile::kLoadDone)
            throw UserError("cannot load the log " + path);
        logs.push_back(std::move(log));
    }
    return logs;
}

void addCardRowOptions(CLI::App& command, CardRowChoice& choice, bool withLog, bool withMemo) {
    command.add_option("CARD", choice.card, "Card folder")->required();
    auto* event =
        command.add_option("--event", choice.eventRow, "Event row (0-based)")->check(rowValue());
    auto* normal =
        command.add_option("--normal", choice.normalRow, "Normal row (0-based)")->check(rowValue());
    // Event and normal exclude each other, and memo and log each exclude both, but memo and log do
    // not exclude one another; when both are given, the constructor takes log.
    event->excludes(normal);
    if (withMemo)
        command.add_option("--memo", choice.memoRow, "Memo row (0-based)")
            ->check(rowValue())
            ->excludes(event)
            ->excludes(normal);
    if (withLog)
        command.add_option("--log", choice.logRow, "Log row (0-based)")
            ->check(rowValue())
            ->excludes(event)
            ->excludes(normal);
}

void requireOneRow(const CardRowChoice& choice) {
    // A negative row means the option was not given.
    if (choice.eventRow < 0 && choice.normalRow < 0 && choice.logRow < 0 && choice.memoRow < 0)
        throw CLI::RequiredError("--event, --normal or --log");
}

CardContent::CardContent(AppContext& app, const CardRowChoice& choice) {
    loading_ = std::make_unique<CardLoading>(app, choice.card);
    LoadFlows& flows = loading_->flows();
    const CatalogueLists& lists = loading_->lists();
    CatalogueList list = CatalogueList::Normal;
    // Each kind checks its row against its list's size before loading.
    if (choice.logRow >= 0) {
        list = CatalogueList::Log;
        requireRow(choice.logRow, lists.logRows.size(), "log");
        loading_->load(list, {choice.logRow});
        // A log row fills previews_ from the three preview flows; every other kind leaves it
        // empty.
        loadLogPreviews(previews_, {&flows.preview(0), &flows.preview(1), &flows.preview(2)},
                        app.settings.mapType);
    } else if (choice.memoRow >= 0) {
        list = CatalogueList::Memo;
        requireRow(choice.memoRow, lists.memoRows.size(), "memo");
        loading_->load(list, {choice.memoRow});
    } else if (choice.eventRow >= 0) {
        list = CatalogueList::Event;
        requireRow(choice.eventRow, lists.eventRows.size(), "event");
        loading_->load(list, {choice.eventRow});
    } else {
        requireRow(choice.normalRow, lists.normalRows.size(), "normal");
        loading_->load(list, {choice.normalRow});
    }
    loadedKind_ = loadedKindOf(list);
    // drive_ is set only for kinds that hold drives. Without a drive, exportInputs gives empty
    // inputs and both time bounds are 0.
    if (holdsDrives(loadedKind_)) drive_ = loading_->session().drives().drive(0);
    cardRoot_ = loading_->cardFolder();
    carPulseType_ = loading_->carPulseType();
}

ExportInputs CardContent::exportInputs() {
    if (loadedKind_ == LoadedKind::Log) return ExportInputs::ofFiles(previewFiles(previews_), {});
    if (!drive_) return ExportInputs::ofFiles({}, {});
    return ExportInputs::ofDrive(*drive_);
}

int64_t CardContent::timeWithin(const std::string& text) const {
    return cli::timeWithin(text, beginMs(), endMs());
}

int64_t CardContent::beginMs() const {
    // A log's range starts at its first record's time.
    if (loadedKind_ == LoadedKind::Log) return log().records().front().time;
    return drive_ ? drive_->beginMs() : 0;
}

// For a log whose last record is at 12000 ms, the end is 12999.
int64_t CardContent::endMs() const {
    // A log's last record stands for its whole second.
    if (loadedKind_ == LoadedKind::Log) return log().records().back().time + 999;
    return drive_ ? drive_->endMs() : 0;
}

}  // namespace dl::cli
