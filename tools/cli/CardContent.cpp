#include "cli/CardContent.h"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "catalogue/CMgrDBSearch.h"
#include "catalogue/DriveLoadWorkers.h"
#include "cli/CliProgress.h"
#include "formats/RecorderTime.h"

namespace dl::cli {

namespace {

// The catalogue's questions have no one to answer them in a batch run.
class BatchCatalogueUi : public CatalogueUi {
  public:
    std::optional<std::string> chooseFolder(const std::string&) override { return std::nullopt; }
    void showMessage(const std::string& text) override { std::cerr << text << "\n"; }
    bool askOkCancel(const std::string&) override { return false; }
    bool runCrashedFileCheck(const std::string&) override { return false; }
    void runCheckDisk(const std::string&) override {}
};

class NoRemovableDevices : public BlockDevices {
  public:
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return {}; }
};

template <typename Rows>
const auto& rowOf(const Rows& rows, int row, const char* list) {
    if (row < 0 || row >= int(rows.size()))
        throw UserError(std::string("no ") + list + " row " + std::to_string(row));
    return rows[size_t(row)];
}

}  // namespace

// "YYYY.MM.DD hh:mm:ss" as play milliseconds.
int64_t parseCliTime(const std::string& text) {
    SYSTEMTIME time;
    int fields[6] = {};
    char end = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d%c", &fields[0], &fields[1], &fields[2],
                    &fields[3], &fields[4], &fields[5], &end) != 6)
        throw UserError("a time is \"YYYY.MM.DD hh:mm:ss\", not " + text);
    time = {uint16_t(fields[0]), uint16_t(fields[1]), 0, uint16_t(fields[2]), uint16_t(fields[3]),
            uint16_t(fields[4]), uint16_t(fields[5]), 0};
    if (!isValidDateTime(time)) throw UserError("no such time: " + text);
    return TimeToMillis(time);
}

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

std::string cliTimeText(int64_t ms) {
    SYSTEMTIME time = systemTimeFromLocalMillis(ms).value_or(SYSTEMTIME{});
    char text[64];
    std::snprintf(text, sizeof text, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

void addCardRowOptions(CLI::App& command, CardRowChoice& choice, bool withLog) {
    command.add_option("CARD", choice.card, "Card folder")->required();
    auto* event = command.add_option("--event", choice.eventRow, "Event row (0-based)");
    auto* normal = command.add_option("--normal", choice.normalRow, "Normal row (0-based)");
    event->excludes(normal);
    if (withLog)
        command.add_option("--log", choice.logRow, "Log row (0-based)")
            ->excludes(event)
            ->excludes(normal);
}

void requireOneRow(const CardRowChoice& choice) {
    if (choice.eventRow < 0 && choice.normalRow < 0 && choice.logRow < 0)
        throw CLI::RequiredError("--event, --normal or --log");
}

CardContent::CardContent(AppContext& app, const CardRowChoice& choice) {
    BatchCatalogueUi ui;
    NoRemovableDevices devices;
    CMgrDBSearch catalogue(app.texts, ui, devices, app.loadedKind);
    catalogue.openCard(choice.card, false);
    cardRoot_ = catalogue.GetCardFolder();
    if (cardRoot_.empty()) throw UserError("not a recorder card: " + choice.card);
    const CatalogueLists& lists = catalogue.lists();
    if (choice.logRow >= 0) {
        loadLog(rowOf(lists.logRows, choice.logRow, "log").path, app.settings.mapType);
    } else if (choice.eventRow >= 0) {
        loadDrive(choice, {}, rowOf(lists.eventRows, choice.eventRow, "event").path);
    } else {
        rowOf(lists.normalRows, choice.normalRow, "normal");
        loadDrive(choice, lists.normalGroupFiles(size_t(choice.normalRow)), {});
    }
}

void CardContent::loadDrive(const CardRowChoice& choice,
                            const std::vector<std::string>& normalFiles,
                            const std::string& eventPath) {
    std::atomic<int> status{0};
    if (choice.eventRow >= 0) {
        loadedKind_ = 1;
        loadEventDrive(drive_, eventPath, status);
    } else {
        loadedKind_ = 2;
        loadNormalDrive(drive_, normalFiles, status);
    }
    if (status != 0)
        throw UserError(loadedKind_ == 1 ? "Event Loading Error" : "Normal Loading Error");
}

void CardContent::loadLog(const std::string& path, int mapType) {
    loadedKind_ = 4;
    StderrProgressHost host("log");
    if (log_.Load(path, host, mapType) != CInfoLogFile::kLoadDone || log_.recordCount() == 0)
        throw UserError("Log Loading Error: " + path);
    loadLogPreviews(previews_, cardRoot_, beginMs(), endMs(), mapType);
}

ExportInputs CardContent::exportInputs() {
    if (loadedKind_ == 4) return ExportInputs::ofFiles(previewFiles(previews_), {});
    return ExportInputs::ofDrive(drive_);
}

int64_t CardContent::beginMs() const {
    return loadedKind_ == 4 ? log_.records().front().time : drive_.beginMs();
}

int64_t CardContent::endMs() const {
    // A log's last record stands for its whole second.
    return loadedKind_ == 4 ? log_.records().back().time + 999 : drive_.endMs();
}

}  // namespace dl::cli
