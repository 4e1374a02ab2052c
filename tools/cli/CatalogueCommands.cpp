// "scan", "check" and "delete-recordings": the catalogue of a card, the crashed-file check
// and the deletion of recorded data.
#include <iostream>
#include <nlohmann/json.hpp>

#include "catalogue/CardCatalogue.h"
#include "catalogue/CrashedFileCheck.h"
#include "catalogue/RecordedDataDeletion.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliPrompts.h"
#include "platform/FileSearch.h"

namespace dl::cli {
namespace {

using nlohmann::json;

// The scan only asks whether a drive is removable before its crashed-file check, which the
// scan command does not run.
class NoDevices : public BlockDevices {
  public:
    // Every path is reported as having no mounted volume.
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return {}; }
};

// detailKey names the third column per list: "type" for events, "duration" for normal and log
// rows, "audio" for memos.
json rowJson(const CatalogueRow& row, const char* detailKey) {
    return {{"no", row.number}, {"time", row.time}, {detailKey, row.detail}, {"path", row.path}};
}

json listsJson(const CatalogueLists& lists) {
    // json::array() makes an empty list dump as [] rather than null, so all four keys always hold
    // arrays.
    json event = json::array(), normal = json::array(), memo = json::array(), log = json::array();
    for (const CatalogueRow& row : lists.eventRows)
        event.push_back(rowJson(row, "type"));
    for (size_t i = 0; i < lists.normalRows.size(); ++i) {
        json row = rowJson(lists.normalRows[i].row, "duration");
        // Index i pairs each normal group row with its files from normalGroupFiles.
        row["files"] = lists.normalGroupFiles(i);
        normal.push_back(row);
    }
    for (const CatalogueRow& row : lists.memoRows)
        memo.push_back(rowJson(row, "audio"));
    for (const CatalogueRow& row : lists.logRows)
        log.push_back(rowJson(row, "duration"));
    return {{"event", event}, {"normal", normal}, {"memo", memo}, {"log", log}};
}

// Output is tab-separated, one line per row, with a blank line after each list to divide the four
// lists.
void printList(const ListHeaders& headers, const std::vector<CatalogueRow>& rows) {
    std::cout << headers.number << "\t" << headers.file << "\t" << headers.detail << "\n";
    for (const CatalogueRow& row : rows)
        std::cout << row.number << "\t" << row.time << "\t" << row.detail << "\t" << row.path
                  << "\n";
    std::cout << "\n";
}

void printLists(const CatalogueLists& lists, const LanguageTable& texts) {
    // The normal rows are copied out of their groups so that all four lists can go through the
    // same printList.
    std::vector<CatalogueRow> normalRows;
    for (const NormalGroupRow& row : lists.normalRows)
        normalRows.push_back(row.row);
    printList(listHeaders(CatalogueList::Event, texts), lists.eventRows);
    printList(listHeaders(CatalogueList::Normal, texts), normalRows);
    printList(listHeaders(CatalogueList::Memo, texts), lists.memoRows);
    printList(listHeaders(CatalogueList::Log, texts), lists.logRows);
}

// The viewer's setting, or kept when the command says so.
DamagedFiles damagedFilesChosen(const AppContext& app, bool keepDamaged) {
    return keepDamaged ? DamagedFiles::Keep : damagedFilesOf(app.settings);
}

// Files that were deleted are printed first, then the damaged files that were kept, each with its
// own prefix.
void printDamaged(const DamagedFileReport& damaged) {
    for (const std::string& path : damaged.deleted)
        std::cout << "deleted\t" << path << "\n";
    for (const std::string& path : damaged.left)
        std::cout << "damaged\t" << path << "\n";
}

int runScan(CliContext& context, const std::string& card, bool asJson, bool keepDamaged) {
    requireFolder(card);
    AppContext& app = context.app();
    // The card comes from the arguments; messages are kept for the JSON document and go to
    // stderr, questions are answered no.
    CliPrompts prompts(app.texts);
    prompts.otherwise = Answer::No;
    CatalogueView view;
    NoDevices devices;
    CardCatalogue catalogue(app.texts, view, prompts, devices, app.loadedKind);
    catalogue.setDamagedFiles(damagedFilesChosen(app, keepDamaged));
    catalogue.openCard(card, false);
    bool valid = !catalogue.GetCardFolder().empty();
    // The JSON is printed before the validity check, so an invalid card still gets a document with
    // valid false on stdout and then exits with 1.
    if (asJson) {
        const CardSetIni& ini = catalogue.setIni();
        json setIni = {{"CARPULSETYPE", ini.carPulseType},
                       {"USECHANNEL1", ini.useChannel[0]},
                       {"USECHANNEL2", ini.useChannel[1]},
                       {"USECHANNEL3", ini.useChannel[2]}};
        // Values that could not be read are unknown, not the defaults.
        if (!ini.problem.empty()) setIni = {{"problem", ini.problem}};
        json document = {{"card", card},
                         {"valid", valid},
                         {"messages", prompts.toldTexts()},
                         {"deleted", catalogue.damagedFiles().deleted},
                         {"damaged", catalogue.damagedFiles().left},
                         {"setIni", setIni},
                         {"lists", listsJson(catalogue.lists())}};
        std::cout << document.dump(2) << "\n";
    }
    if (!valid) throw UserError("not a recorder card: " + card);
    // The kept messages go to stderr only once the card is known to be valid. An invalid card
    // reports only the UserError line.
    for (const std::string& message : prompts.toldTexts())
        std::cerr << message << "\n";
    // In JSON mode the damaged files and lists are already in the document.
    if (asJson) return 0;
    printDamaged(catalogue.damagedFiles());
    printLists(catalogue.lists(), app.texts);
    return 0;
}

int runCheck(CliContext& context, const std::string& card, bool asJson, bool keepDamaged) {
    requireFolder(card);
    NullWorkerHost host;
    // The damaged-file policy is resolved for this card path before the check runs.
    DamagedFiles damaged = damagedFilesFor(card, damagedFilesChosen(context.app(), keepDamaged));
    CrashCheckResult result = CrashedFileCheck(context.app().texts, card, damaged).run(host);
    if (asJson) {
        json document = {{"card", card},
                         {"crashFound", result.crashFound},
                         {"stage", result.stageReached},
                         {"stageText", result.stageText},
                         {"crashedFile", result.crashedFile},
                         {"deleted", result.damaged.deleted},
                         {"damaged", result.damaged.left}};
        std::cout << document.dump(2) << "\n";
        return 0;
    }
    // The stage reached is always printed. The crashed line appears only when a crash was found.
    std::cout << "stage\t" << result.stageReached << "\t" << result.stageText << "\n";
    if (result.crashFound) std::cout << "crashed\t" << result.crashedFile << "\n";
    printDamaged(result.damaged);
    return 0;
}

int runDelete(const std::string& card, bool confirmed) {
    // --yes is checked before the folder, so a run without it fails the same way whatever the
    // path.
    if (!confirmed) throw UserError("deleting every recording needs --yes");
    requireFolder(card);
    NullWorkerHost host;
    DeletionResult result = RecordedDataDeletion(card).run(host);
    for (const std::string& path : result.failed)
        std::cerr << "cannot delete " << path << "\n";
    std::cout << "deleted " << result.deleted.size() << " files\n";
    // Exit code 1 means at least one file could not be deleted. Each such file has already been
    // named on stderr, and the count of deleted files is still printed.
    return result.failed.empty() ? 0 : 1;
}

}  // namespace

void registerCatalogueCommands(CLI::App& cli, CliContext& context) {
    struct Arguments {
        std::string card;
        bool json = false;
        bool yes = false;
        bool keepDamaged = false;
    };
    // All three subcommands share one Arguments struct. It is held by shared_ptr in the callbacks
    // so it outlives this function, and main requires exactly one subcommand, so the fields never
    // mix.
    auto arguments = std::make_shared<Arguments>();

    CLI::App* scan = cli.add_subcommand("scan", "Validate a card and print its four lists");
    scan->add_option("CARD", arguments->card, "Card or backup folder")->required();
    scan->add_flag("--json", arguments->json, "Print one JSON document");
    scan->add_flag("--keep-damaged", arguments->keepDamaged,
                   "List files too short to hold a record instead of deleting them");
    scan->callback([&context, arguments] {
        // The callback only stores the work in context.run. main calls it after parsing, so its
        // UserError is caught there and gives exit code 1.
        context.run = [&context, arguments] {
            return runScan(context, arguments->card, arguments->json, arguments->keepDamaged);
        };
    });

    CLI::App* check = cli.add_subcommand("check", "Look for crashed files on a card");
    check->add_option("CARD", arguments->card, "Card folder")->required();
    check->add_flag("--json", arguments->json, "Print one JSON document");
    check->add_flag("--keep-damaged", arguments->keepDamaged,
                    "List tiny recording files instead of deleting them");
    check->callback([&context, arguments] {
        context.run = [&context, arguments] {
            return runCheck(context, arguments->card, arguments->json, arguments->keepDamaged);
        };
    });

    CLI::App* remove =
        cli.add_subcommand("delete-recordings", "Delete every recorded file of a card");
    remove->add_option("CARD", arguments->card, "Card folder")->required();
    remove->add_flag("--yes", arguments->yes, "Confirm the deletion");
    remove->callback([&context, arguments] {
        // The deletion needs no application context, so only the arguments are captured.
        context.run = [arguments] { return runDelete(arguments->card, arguments->yes); };
    });
}

}  // namespace dl::cli
