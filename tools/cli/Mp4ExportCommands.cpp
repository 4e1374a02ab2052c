// "export-mp4": a stretch of a loaded event, normal or log row as one MP4 file with the
// chosen cameras side by side (or in the viewer's 2 × 2 grid, as the window arranges it or
// as --grid-order says) and the overlay burned in.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/CardContent.h"
#include "cli/CliCommon.h"
#include "cli/CliGui.h"
#include "cli/CliProgress.h"
#include "cli/RedactOptions.h"
#include "drawing/OverlayComposer.h"
#include "export/AviExportDialogModel.h"
#include "export/Mp4ExportWorker.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"

namespace dl::cli {

namespace {

// An `fps` of 0 means the cameras' own rate. An empty `layout` means a row unless `--grid-order`
// is given.
struct Mp4Arguments {
    CardRowChoice row;
    std::string cameras = "1,2,3", out, from, to, layout, gridOrder;
    RedactChoice redact;
    bool hidePositionAndTime = false;
    bool gauges = false;
    int fps = 0;
    bool json = false;
};

// The regions hidden per camera, and where the tracker lost one.
nlohmann::json redactionJson(const RedactionPlan& plan, int64_t startMs, int64_t endMs,
                             int cameraBits) {
    nlohmann::json hidden = nlohmann::json::array(), losses = nlohmann::json::array();
    // Cameras and tracks are printed 1-based. `found` is null when the lost region was not found
    // again.
    for (const RedactionSummary& entry : plan.summary(startMs, endMs, cameraBits))
        hidden.push_back({{"camera", entry.camera + 1},
                          {"from", redactTimeText(entry.fromMs)},
                          {"to", redactTimeText(entry.toMs)},
                          {"tracks", entry.tracks}});
    for (const RedactionLoss& entry : plan.losses()) {
        nlohmann::json loss{{"track", entry.track + 1},
                            {"camera", entry.camera + 1},
                            {"lost", redactTimeText(entry.loss.lostMs)},
                            {"regained", entry.loss.regained}};
        loss["found"] = entry.loss.foundMs ? nlohmann::json(redactTimeText(*entry.loss.foundMs))
                                           : nlohmann::json(nullptr);
        losses.push_back(loss);
    }
    return {{"hidden", hidden}, {"losses", losses}};
}

// The layout asked for: --grid-order gives the grid's cells (and means the grid); the grid
// otherwise takes the arrangement the window keeps in the viewer settings.
std::pair<Mp4Layout, CameraGrid> chosenLayout(const Mp4Arguments& arguments,
                                              const CameraGrid& saved) {
    if (arguments.gridOrder.empty())
        return {arguments.layout == "grid" ? Mp4Layout::Grid : Mp4Layout::Row, saved};
    // An explicit row layout conflicts with a grid order. Without `--layout`, a grid order alone
    // selects the grid.
    if (arguments.layout == "row") throw UserError("--grid-order goes with --layout grid");
    // The validator has already refused a grid order that does not parse, so the default grid
    // stands only as a fallback.
    return {Mp4Layout::Grid, CameraGrid::parse(arguments.gridOrder).value_or(CameraGrid())};
}

// Refuses a --grid-order that does not name each camera and info once.
std::string gridOrderProblem(std::string& text) {
    // An empty string tells the option validator that the value is accepted; any other text is
    // shown as the reason for refusing it.
    if (CameraGrid::parse(text)) return {};
    return "names the cameras 1, 2, 3 and info once each, e.g. 3,2,1,info";
}

// The text form prints the completion message, the path, the frame count and the size, plus a
// redaction note when anything was hidden. The JSON form adds the span, the rate and the redaction
// details.
void printResult(const Mp4ExportWorker& worker, const std::string& path, int64_t startMs,
                 int64_t endMs, int cameraBits, const std::string& message, bool json) {
    if (!json) {
        std::cout << message << " " << path << " (" << worker.framesWritten() << " frames, "
                  << worker.canvas().width << "x" << worker.canvas().height << ")\n";
        if (!worker.redaction().empty())
            std::cout << redactionNote(worker.redaction().summary(startMs, endMs, cameraBits),
                                       worker.redaction().style())
                      << lossReport(worker.redaction().losses());
        return;
    }
    nlohmann::json result{{"file", path},
                          {"fromMs", startMs},
                          {"from", cliTimeText(startMs)},
                          {"toMs", endMs},
                          {"to", cliTimeText(endMs)},
                          {"frames", worker.framesWritten()},
                          {"rate", worker.rate()},
                          {"width", worker.canvas().width},
                          {"height", worker.canvas().height},
                          {"message", message}};
    if (!worker.redaction().empty())
        result["redaction"] = redactionJson(worker.redaction(), startMs, endMs, cameraBits);
    std::cout << result.dump(2) << "\n";
}

int runExportMp4(CliContext& context, const Mp4Arguments& arguments) {
    AppContext& app = context.app();
    CardContent content(app, arguments.row);
    ExportInputs inputs = content.exportInputs();
    int64_t startMs = arguments.from.empty() ? content.beginMs() : parseCliTime(arguments.from);
    // Without --to, to the end of the recording's last frame (a log's last second).
    int64_t endMs = content.loadedKind() == LoadedKind::Log
                        ? content.endMs()
                        : recordingEndMs(content.endMs(), inputs.largestFrameRate());
    // `--to` names a whole second, so 999 ms are added to include all of it. A time parsed as T ms
    // ends at T + 999.
    if (!arguments.to.empty()) endMs = parseCliTime(arguments.to) + 999;
    std::string folder = parentFolderOf(arguments.out);
    // The length in whole seconds counts both end milliseconds: a start at 0 ms and an end at
    // 59999 ms give 60 s. An output name with no folder is written to ".".
    AviExportValues values{folder.empty() ? "." : folder, fileNameOf(arguments.out),
                           parseCameraList(arguments.cameras), int((endMs - startMs + 1) / 1000)};
    StartCheck check = AviExportDialogModel::validateStart(values);
    // The dialog model's start checks apply here too, and their message is shown in the viewer's
    // language.
    if (check.result != StartCheck::kGo) throw UserError(check.message.in(app.texts));
    // 0 is allowed and keeps the cameras' frame rate.
    if (arguments.fps < 0 || arguments.fps > 60) throw UserError("--fps is 1 to 60");
    RedactTracks tracks = arguments.redact.tracks();
    const auto [layout, grid] = chosenLayout(arguments, app.settings.cameraGrid);

    CliGui gui;
    OverlayComposer composer(app.texts);
    composer.setDisplayFormat(app.settings.display);
    // Gauges are drawn when either the viewer setting or `--gauges` asks for them.
    composer.setGaugesShown(app.settings.gauges || arguments.gauges);
    Mp4ExportWorker worker({.path = arguments.out,
                            .cameraBits = values.cameraBits,
                            .startMs = startMs,
                            .endMs = endMs,
                            .layout = layout,
                            .grid = grid,
                            .rate = arguments.fps,
                            .metadata = {},
                            .sourceFiles = inputs.sourceFiles(values.cameraBits, startMs, endMs),
                            .timeCorrection = content.timeCorrection(),
                            .redactTracks = tracks,
                            .redactStyle = arguments.redact.redactStyle(),
                            .hidePositionAndTime = arguments.hidePositionAndTime},
                           inputs.aviCameras(), inputs.audio(), composer, inputs.eventKind());
    StderrProgressHost host("export-mp4");
    int code = 0;
    {
        InterruptWatch watch(host.cancelFlag());
        code = worker.run(host);
    }
    std::string message = AviExportDialogModel::mp4CompletionMessage(code).in(app.texts);
    // Any result other than done becomes an error that joins the localized completion message and
    // the worker's own error.
    if (code != kExportDone) throw UserError(messageWithError(message, worker.error(), " "));
    printResult(worker, arguments.out, startMs, endMs, values.cameraBits, message, arguments.json);
    return 0;
}

}  // namespace

// `requireOneRow` runs at parse time, so a wrong row choice is reported before any card is read.
// The export itself runs later through `context.run`.
void registerMp4ExportCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<Mp4Arguments>();
    CLI::App* command = cli.add_subcommand(
        "export-mp4", "Write a stretch of a loaded row as one MP4 with every chosen camera");
    addCardRowOptions(*command, arguments->row, true);
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    command->add_option("--from", arguments->from, "Start \"YYYY.MM.DD hh:mm:ss\"");
    command->add_option("--to", arguments->to, "End \"YYYY.MM.DD hh:mm:ss\" (its whole second)");
    command->add_option("--out", arguments->out, "The MP4 file to write")->required();
    command->add_option("--layout", arguments->layout, "Cameras side by side or in a 2x2 grid")
        ->check(CLI::IsMember({"row", "grid"}));
    command
        ->add_option("--grid-order", arguments->gridOrder,
                     "The 2x2 grid's cells from top left, e.g. 3,2,1,info (default: as the "
                     "window arranges them)")
        ->check(CLI::Validator(gridOrderProblem, "ORDER"));
    command->add_option("--fps", arguments->fps, "Frames per second (default: the cameras')");
    arguments->redact.addOptions(*command);
    addHidePositionAndTimeFlag(*command, arguments->hidePositionAndTime);
    command->add_flag("--gauges", arguments->gauges,
                      "Draw the speed dial, G ball and signals over the front camera's picture");
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    addGpsTimeFlag(*command, context);
    addDisplayOptions(*command, context);
    command->callback([&context, arguments] {
        requireOneRow(arguments->row);
        context.run = [&context, arguments] { return runExportMp4(context, *arguments); };
    });
}

}  // namespace dl::cli
