// "export-kml": the GPS track of logs as a KML document.
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "cli/CardContent.h"
#include "cli/CliCommon.h"
#include "cli/CliProgress.h"
#include "export/ExportMessages.h"
#include "export/KmlExportDialogModel.h"
#include "export/KmlExportWorker.h"
#include "export/KmlLogSource.h"
#include "export/SourceHashes.h"
#include "formats/CInfoLogFile.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"
#include "platform/TextCodec.h"

namespace dl::cli {

namespace {

// Options left out stay empty, so valuesFor keeps the saved setting for each of them. The colour
// is kept as text and parsed by parseColor.
struct KmlArguments {
    std::vector<std::string> logs;
    std::string out;
    std::optional<int> interval, width, opacity;
    std::optional<std::string> color;
    bool noPointer = false;
    bool noRoute = false;
    bool overwrite = false;
    bool json = false;
};

// files owns the loaded logs, and fixes holds one vector per log in the same order. flaggedSeconds
// is looked up by second through the worker's predicate.
struct LoadedLogs {
    std::vector<std::unique_ptr<CInfoLogFile>> files;
    std::vector<std::vector<KmlFix>> fixes;
    std::set<int64_t> flaggedSeconds;
};

// Fixes are taken per log in the order loadLogFiles returns the logs. The description
// out-parameter receives the text built from all logs, so the caller can place it straight into
// the style.
LoadedLogs loadLogs(const std::vector<std::string>& paths, int mapType, bool gpsTime,
                    std::string& description) {
    LoadedLogs logs;
    logs.files = loadLogFiles(paths, mapType);
    std::vector<const CInfoLogFile*> loaded;
    for (const auto& log : logs.files) {
        logs.fixes.push_back(kmlFixesOf(*log, gpsTime));
        loaded.push_back(log.get());
    }
    logs.flaggedSeconds = flaggedSecondsOf(loaded, gpsTime);
    description = kmlDescriptionOf(loaded, gpsTime);
    return logs;
}

// Base 0 lets std::stol read 0x hex, leading-zero octal or decimal. The whole text must be used
// and the value must fit in 24 bits. "0xFF00" gives 65280, while "0xFF00zz" stops after six
// characters and is refused. A failed parse leaves value at -1, so it is refused too.
int parseColor(const std::string& text) {
    size_t used = 0;
    long value = -1;
    try {
        value = std::stol(text, &used, 0);
    } catch (const std::exception&) {
    }
    if (used != text.size() || value < 0 || value > 0xFFFFFF)
        throw UserError("--color wants 0xBBGGRR, not " + text);
    return int(value);
}

// The dialog's values: the saved settings, replaced by the options given.
KmlExportValues valuesFor(const KmlArguments& arguments, const ViewerSettings& settings) {
    KmlExportValues values = KmlExportDialogModel::initialValues(settings, std::nullopt);
    values.pointer = !arguments.noPointer;
    values.route = !arguments.noRoute;
    values.pointerInterval = arguments.interval.value_or(values.pointerInterval);
    values.lineWidth = arguments.width.value_or(values.lineWidth);
    values.lineOpacity = arguments.opacity.value_or(values.lineOpacity);
    // The extension is stripped without regard to case because fileName holds the name without it.
    // "out/Track.KML" gives folder "out" and name "Track". A bare ".kml" is not longer than four
    // characters, so it is kept whole.
    std::string name = fileNameOf(arguments.out);
    if (name.size() > 4 && equalsIgnoreCase(name.substr(name.size() - 4), ".kml"))
        name.resize(name.size() - 4);
    values.folder = parentFolderOf(arguments.out);
    // An --out without a folder part means the current folder.
    if (values.folder.empty()) values.folder = ".";
    values.fileName = name;
    return values;
}

// The steps run in this order: the values, the start checks, the style, then the logs. A refused
// start therefore fails before any log is read.
int runExportKml(CliContext& context, const KmlArguments& arguments) {
    AppContext& app = context.app();
    KmlExportValues values = valuesFor(arguments, app.settings);
    if (!KmlExportDialogModel::startEnabled(values))
        throw UserError("--no-pointer and --no-route leave nothing to export");
    StartCheck check = KmlExportDialogModel::validateStart(
        values, [&](const TextRef&) { return arguments.overwrite; });
    if (check.result == StartCheck::kDeclined)
        throw UserError(arguments.out + " exists (--overwrite replaces it)");
    if (check.result == StartCheck::kRefused)
        throw UserError(messageWithError(check.message.in(app.texts), check.detail, " "));

    KmlStyle style = values.style(kmlIconServer(app.settings.settingsFile()));
    // Set after values.style, so --color overrides the saved colour.
    if (arguments.color) style.lineColor = parseColor(*arguments.color);
    LoadedLogs logs = loadLogs(arguments.logs, app.settings.mapType, app.settings.showGpsTime != 0,
                               style.description);
    // Only fixes are moved out of logs. flaggedSeconds stays there, and logs lives to the end of
    // this function, past worker.run.
    auto flagged = [&logs](int64_t second) { return logs.flaggedSeconds.count(second) != 0; };
    KmlExportWorker worker(check.path, style, KmlTexts::fromTable(app.texts), std::move(logs.fixes),
                           flagged);
    worker.setIconSource(kmlIconSource(app.programFolder));
    StderrProgressHost host("export-kml");
    int code = 0;
    {
        InterruptWatch watch(host.cancelFlag());
        code = worker.run(host);
    }
    std::string message = KmlExportDialogModel::completionMessage(code).in(app.texts);
    // Any code other than kExportDone becomes a user error carrying the completion message and the
    // worker's error.
    if (code != kExportDone) throw UserError(messageWithError(message, worker.error(), " "));
    if (arguments.json) {
        nlohmann::json out = {{"path", check.path},
                              {"logs", arguments.logs.size()},
                              {"pointers", worker.pointerCount()},
                              {"routeVertices", worker.routeVertexCount()},
                              {"message", message}};
        std::cout << out.dump(2) << "\n";
    } else {
        std::cout << message << " " << check.path << " (" << worker.pointerCount() << " pointers, "
                  << worker.routeVertexCount() << " route points)\n";
    }
    return 0;
}

// No range checks are attached to these options. Their values reach validateStart through
// valuesFor.
void registerExportKml(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<KmlArguments>();
    CLI::App* command =
        cli.add_subcommand("export-kml", "Write the GPS track of logs as a KML document");
    command->add_option("LOG", arguments->logs, "GPS/sensor logs (.log), in order")->required();
    command->add_option("--out", arguments->out, "The KML document to write")->required();
    addGpsTimeFlag(*command, context);
    addUnitsOption(*command, context);
    command->add_option("--interval", arguments->interval, "Seconds between pointers (1-30)");
    command->add_flag("--no-pointer", arguments->noPointer, "Leave out the pointer placemarks");
    command->add_flag("--no-route", arguments->noRoute, "Leave out the route line");
    command->add_option("--width", arguments->width, "Route line width (1-10)");
    command->add_option("--opacity", arguments->opacity, "Route line opacity (0-255)");
    command->add_option("--color", arguments->color, "Route colour as 0xBBGGRR");
    command->add_flag("--overwrite", arguments->overwrite, "Replace an existing document");
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback([&context, arguments] {
        context.run = [&context, arguments] { return runExportKml(context, *arguments); };
    });
}

}  // namespace

void registerKmlExportCommands(CLI::App& cli, CliContext& context) {
    registerExportKml(cli, context);
}

}  // namespace dl::cli
