// "backup": copies recordings of a card to a folder in the card's tree, as the backup
// dialog does.
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "catalogue/CardCatalogue.h"
#include "cli/CliArguments.h"
#include "cli/CliPrompts.h"
#include "cli/EvidenceCommands.h"
#include "device/BackupManifest.h"
#include "device/CardBackup.h"
#include "export/SourceHashes.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl::cli {
namespace {

// Arguments of "backup". The four row strings use the syntax that parseRows reads, and they cannot
// be given together with --all because the options exclude it.
struct BackupArguments {
    std::string card, out;
    bool all = false;
    std::string events, normals, memos, logs;  // rows: "0,2,5-7"
};

// "0,2,5-7" → {0, 2, 5, 6, 7}; every row must exist in a list of size rows.
std::vector<size_t> parseRows(const std::string& text, size_t rows, const char* list) {
    std::vector<size_t> picked;
    std::stringstream stream(text);
    // Each comma-separated part is one row or an inclusive range. Rows come out in the order
    // written and duplicates are kept, so "2,2" gives {2, 2}.
    for (std::string part; std::getline(stream, part, ',');) {
        size_t dash = part.find('-');
        char* end = nullptr;
        unsigned long first = std::strtoul(part.c_str(), &end, 10);
        // Without a dash the part is a single row, so last equals first. With a dash, the number
        // after it ends the range: "5-7" gives first 5 and last 7.
        unsigned long last =
            dash == std::string::npos ? first : std::strtoul(part.c_str() + dash + 1, nullptr, 10);
        // Rejects an empty part (as in "1,,2"), a part with no leading digits, a reversed range
        // and any row past the list's end. With rows 6, "5-7" fails because 7 >= 6.
        if (part.empty() || end == part.c_str() || last < first || last >= rows)
            throw UserError(std::string("no such ") + list + " row: " + part);
        for (unsigned long row = first; row <= last; ++row)
            picked.push_back(row);
    }
    return picked;
}

// Turns the rows text into the catalogue paths of those rows of one list; an empty text picks
// nothing.
std::vector<std::string> pathsOf(const std::vector<CatalogueRow>& rows, const std::string& text,
                                 const char* list) {
    std::vector<std::string> paths;
    for (size_t row : parseRows(text, rows.size(), list))
        paths.push_back(rows[row].path);
    return paths;
}

// With --all the selection carries only the flag and no paths. Otherwise each list's rows become
// paths, and a normal row stands for its whole group, so it adds every file that normalGroupFiles
// returns for it.
BackupSelection selectionOf(const CatalogueLists& lists, const BackupArguments& arguments) {
    BackupSelection selection;
    selection.all = arguments.all;
    if (arguments.all) return selection;
    selection.events = pathsOf(lists.eventRows, arguments.events, "event");
    for (size_t row : parseRows(arguments.normals, lists.normalRows.size(), "normal"))
        for (const std::string& file : lists.normalGroupFiles(row))
            selection.normals.push_back(file);
    selection.memos = pathsOf(lists.memoRows, arguments.memos, "memo");
    selection.logs = pathsOf(lists.logRows, arguments.logs, "log");
    return selection;
}

int runBackupCommand(CliContext& context, const BackupArguments& arguments) {
    // Both folders must already exist; the out folder is not created here.
    requireFolder(arguments.card);
    requireFolder(arguments.out);
    AppContext& app = context.app();
    // Opening the card says nothing (a card that does not open is reported once), answers
    // no and runs no crashed-file check.
    CliPrompts quiet(app.texts);
    quiet.otherwise = Answer::No;
    CatalogueView view;
    SystemBlockDevices devices;
    // The catalogue is built only to read the card's lists, so it gets the quiet prompts.
    CardCatalogue catalogue(app.texts, view, quiet, devices, app.loadedKind);
    catalogue.setDamagedFiles(damagedFilesOf(app.settings));
    catalogue.openCard(arguments.card, false);
    // An empty card folder after openCard is the sign, checked here, that the path is not a
    // recorder card.
    if (catalogue.GetCardFolder().empty())
        throw UserError("not a recorder card: " + arguments.card);
    // Rows are checked against this card's lists, so a row number that is valid on one card can be
    // refused on another.
    BackupSelection selection = selectionOf(catalogue.lists(), arguments);
    // The backup flow's own questions use a second prompt set that echoes to stderr and has no
    // preset answer, leaving stdout free.
    CliPrompts prompts(app.texts);
    prompts.echo = &std::cerr;
    DeviceTexts texts(app.texts);
    NullWorkerHost host;
    BackupOutcome outcome =
        runBackupFlow(catalogue.GetCardFolder(), arguments.out, selection, prompts, texts, host);
    // Any outcome other than Done gives exit code 1.
    return outcome == BackupOutcome::Done ? 0 : 1;
}

// Arguments of "verify". What folder names decides which check runs; see runVerifyFolder.
struct VerifyArguments {
    std::string folder;  // a backup folder, or an exported file
    std::string card;    // with an exported file: the card it was made from
    bool json = false;
};

// Prints one check's result. As JSON it prints the verified count, the intact flag and each
// labelled list as an array. As text it prints the count line, then one "label<TAB>file" line per
// file, and intact shows only through the exit code.
void printCheck(int verified, const char* what,
                const std::vector<std::pair<const char*, const std::vector<std::string>*>>& lists,
                bool intact, bool json) {
    if (json) {
        nlohmann::json out = {{"verified", verified}, {"intact", intact}};
        for (const auto& [label, list] : lists)
            out[label] = *list;
        std::cout << out.dump(2) << "\n";
        return;
    }
    std::cout << "verified " << verified << " " << what << "\n";
    for (const auto& [label, list] : lists)
        for (const std::string& file : *list)
            std::cout << label << "\t" << file << "\n";
}

// An exported file's sources against the card they were read from.
int runVerifyExport(const VerifyArguments& arguments) {
    // CARD is optional on the command line but required for an exported file, because its sources
    // are compared with the card's files.
    if (arguments.card.empty())
        throw UserError("an exported file is checked against its CARD: verify FILE CARD");
    if (!isFolder(arguments.card)) throw UserError("no such folder: " + arguments.card);
    std::optional<std::string> bytes = readFileBytes(arguments.folder);
    if (!bytes) throw UserError("cannot read " + arguments.folder);
    SourcesCheck check = checkSources(*bytes, arguments.card);
    // A file that records no sources is an error, not a failed check.
    if (!check.found) throw UserError(arguments.folder + " names no sources");
    printCheck(check.verified, "sources",
               {{"changed", &check.changed}, {"missing", &check.missing}}, check.intact(),
               arguments.json);
    // Exit 1 whenever the sources check is not intact.
    return check.intact() ? 0 : 1;
}

// A backup (or a card that has a manifest) against its manifest.
int runVerifyFolder(const VerifyArguments& arguments, const LanguageTable& texts) {
    // A lone .zip is refused before the plain-file branch below, which would otherwise treat it as
    // an exported file. A .zip given with CARD does go on to runVerifyExport.
    if (isRegularFile(arguments.folder) && arguments.card.empty() &&
        toLowerAscii(arguments.folder).ends_with(".zip"))
        throw UserError("unzip " + arguments.folder + " first: verify checks a pack's folder");
    // Any other regular file is taken for an exported file.
    if (isRegularFile(arguments.folder)) return runVerifyExport(arguments);
    if (!isFolder(arguments.folder)) throw UserError("no such folder: " + arguments.folder);
#ifdef DRIVLOOK_HAVE_PRINT
    // Evidence packs are recognised only in builds that define DRIVLOOK_HAVE_PRINT. In other
    // builds a pack folder is checked for a backup manifest like any other folder.
    if (isEvidencePack(arguments.folder)) return runVerifyPack(arguments.folder, arguments.json);
#endif
    ManifestCheck check = checkBackupManifest(arguments.folder);
    if (!check.found)
        throw UserError("no " + std::string(kBackupManifestName) + " in " + arguments.folder);
    std::vector<std::pair<const char*, const std::vector<std::string>*>> lists = {
        {"changed", &check.changed}, {"missing", &check.missing}, {"extra", &check.extra}};
    // Unreadable folders get a list of their own only in JSON; text output reports them on stderr
    // below instead.
    if (arguments.json) lists.push_back({"unreadable", &check.unreadable});
    printCheck(check.verified, "files", lists, check.intact(), arguments.json);
    // A folder the walk could not read hides what it holds: said, but the files the
    // manifest names decide the exit code.
    if (!check.unreadable.empty() && !arguments.json)
        std::cerr << unreadableText(texts, check.unreadable) << "\n";
    return check.intact() ? 0 : 1;
}

}  // namespace

void registerBackupCommands(CLI::App& cli, CliContext& context) {
    // Arguments are held in shared_ptrs because the callbacks copy them into context.run, which
    // runs after parsing, once this function's locals are gone.
    auto verify = std::make_shared<VerifyArguments>();
    CLI::App* verifyCommand = cli.add_subcommand(
        "verify",
        "Check a backup (or a card with a manifest) against its SHA256SUMS, an evidence pack's "
        "files and signature, or an exported file's sources against the card");
    verifyCommand
        ->add_option("PATH", verify->folder, "Backup folder, evidence pack, or an exported file")
        ->required();
    verifyCommand->add_option("CARD", verify->card, "The card an exported file was made from");
    verifyCommand->add_flag("--json", verify->json, "Print the result as JSON");
    // Parsing only records which command to run; runVerifyFolder is called later through
    // context.run.
    verifyCommand->callback([&context, verify] {
        context.run = [&context, verify] { return runVerifyFolder(*verify, context.app().texts); };
    });

    auto arguments = std::make_shared<BackupArguments>();
    CLI::App* backup = cli.add_subcommand(
        "backup", "Copy recordings of a card to a folder that keeps the card's tree");
    backup->add_option("CARD", arguments->card, "Card or backup folder")->required();
    backup->add_option("--out", arguments->out, "Backup folder (must exist)")->required();
    // --all is kept so each row option below can exclude it, which makes CLI11 refuse --all
    // together with any of them.
    auto* all = backup->add_flag("--all", arguments->all, "Everything but config, pcsw, program");
    // Each row option binds to its BackupArguments field through a member pointer, so the four
    // options share one help text and one exclusion.
    for (auto [name, field] :
         {std::pair{"--event", &BackupArguments::events},
          std::pair{"--normal", &BackupArguments::normals},
          std::pair{"--memo", &BackupArguments::memos}, std::pair{"--log", &BackupArguments::logs}})
        backup->add_option(name, (*arguments).*field, "Rows of the list, e.g. 0,2,5-7")
            ->excludes(all);
    backup->callback([&context, arguments] {
        context.run = [&context, arguments] { return runBackupCommand(context, *arguments); };
    });
}

}  // namespace dl::cli
