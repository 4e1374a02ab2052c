// "export-avi" and "stills": a stretch of a loaded event or normal row (or, for AVI, the
// previews of a log row) as one AVI file per camera, or as JPEG stills at a chosen rate or
// of the pictures at one moment ("Current Images").
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CardContent.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliProgress.h"
#include "cli/RedactOptions.h"
#include "export/AviExportDialogModel.h"
#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "export/RecordingSources.h"
#include "export/StillConversionWorker.h"
#include "export/StillExportDialogModel.h"
#include "export/loaded/StillStretch.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"
#include "playback/FrameDecoders.h"

namespace dl::cli {

namespace {

// The progress host and interrupt watch exist only while work runs, so an interrupt sets the
// cancel flag of that host alone; the worker's return code is passed through.
int runWorker(const char* command, const std::function<int(WorkerHost&)>& work) {
    StderrProgressHost host(command);
    InterruptWatch watch(host.cancelFlag());
    return work(host);
}

// With --from and --to empty, the recording's own begin and end are used; by default the cameras
// are 1,2,3, the rate is 30 fps and the quality is 70.
struct AviArguments {
    CardRowChoice row;
    RedactChoice redact;
    std::string cameras = "1,2,3", out, name, from, to;
    int fps = 30;
    int quality = 70;
    bool hidePositionAndTime = false;
    bool json = false;
};

// Text mode prints only the written file paths, one per line. The range and the completion message
// appear only in the JSON form.
void printAviResult(const std::vector<std::string>& files, int64_t startMs, int64_t endMs,
                    const std::string& message, bool json) {
    if (!json) {
        for (const std::string& file : files)
            std::cout << file << "\n";
        return;
    }
    std::cout << nlohmann::json{{"files", files},
                                {"fromMs", startMs},
                                {"from", cliTimeText(startMs)},
                                {"toMs", endMs},
                                {"to", cliTimeText(endMs)},
                                {"message", message}}
                     .dump(2)
              << "\n";
}

int runExportAvi(CliContext& context, const AviArguments& arguments) {
    AppContext& app = context.app();
    CardContent content(app, arguments.row);
    ExportInputs inputs = content.exportInputs();
    // A stretch may reach past the recording; the export refuses one that misses it with
    // the dialog's message.
    int64_t startMs = arguments.from.empty() ? content.beginMs() : parseCliTime(arguments.from);
    // Adding 999 makes --to cover its whole second: a --to of 10:00:05 ends at 10:00:05.999.
    int64_t endMs = arguments.to.empty() ? content.endMs() : parseCliTime(arguments.to) + 999;
    // Seconds are the whole-second length, truncated: from 10:00:00.000 to 10:00:05.999 is 5999
    // ms, which gives 5.
    AviExportValues values{arguments.out, arguments.name, parseCameraList(arguments.cameras),
                           int((endMs - startMs) / 1000)};
    // Without --name, the base name is the fixed timeless name when the time is hidden, and
    // otherwise a name from the corrected start time; a failed time conversion falls back to an
    // all-zero SYSTEMTIME.
    if (values.baseName.empty())
        values.baseName =
            arguments.hidePositionAndTime
                ? std::string(AviExportDialogModel::kTimelessBaseName)
                : AviExportDialogModel::defaultBaseName(
                      systemTimeFromLocalMillis(content.timeCorrection().apply(startMs))
                          .value_or(SYSTEMTIME{}));
    // The values pass the dialog's own start check, and any refusal is shown in its localized
    // message.
    StartCheck check = AviExportDialogModel::validateStart(values);
    if (check.result != StartCheck::kGo) throw UserError(check.message.in(app.texts));
    // The rate and quality limits are checked only after the dialog's check passes.
    if (arguments.quality < 10 || arguments.quality > 100 || arguments.fps < 1 ||
        arguments.fps > 30)
        throw UserError("--fps is 1 to 30 and --quality 10 to 100");

    AviExportWorker worker(
        {.folder = values.folder,
         .baseName = values.baseName,
         .cameraBits = values.cameraBits,
         .startMs = startMs,
         .endMs = endMs,
         .rate = arguments.fps,
         .quality = arguments.quality,
         .sourceFiles = aviSourceFiles(inputs, values.cameraBits, startMs, endMs),
         .timeCorrection = content.timeCorrection(),
         .redactTracks = arguments.redact.tracks(),
         .redactStyle = arguments.redact.redactStyle(),
         .hidePositionAndTime = arguments.hidePositionAndTime},
        inputs.aviCameras(), inputs.audio(), AviExportTexts::fromTable(app.texts));
    // Any code other than kExportDone becomes an error that joins the localized completion message
    // and the worker's error text.
    int code = runWorker("export-avi", [&](WorkerHost& host) { return worker.run(host); });
    std::string message = AviExportDialogModel::completionMessage(code).in(app.texts);
    if (code != kExportDone) throw UserError(messageWithError(message, worker.error(), " "));
    std::vector<std::string> files;
    // A camera's file is listed only if the recording has that camera and its bit is set:
    // cameraBits 0b101 lists cameras 0 and 2.
    for (int camera = 0; camera < 3; ++camera)
        if (inputs.hasCamera(camera) && (values.cameraBits & (1 << camera)))
            files.push_back(worker.pathFor(camera));
    printAviResult(files, startMs, endMs, message, arguments.json);
    return 0;
}

// By default a stretch is 1 second at 1 still per second; --current replaces the stretch with a
// single moment.
struct StillArguments {
    CardRowChoice row;
    RedactChoice redact;
    std::string cameras = "1,2,3", out, from;
    int seconds = 1;
    int fps = 1;
    bool current = false;
    bool hidePositionAndTime = false;
    bool json = false;
};

// "Current Images": the pictures at the chosen moment, one still per ticked camera.
StillOutcome currentStills(CardContent& content, int cameraBits, int64_t atMs,
                           const std::string& folder) {
    // The loaded drive is the session's current one: its stills are of the decoded pictures.
    CDriveRecInfo& drive = content.drive();
    // The drive is moved to atMs first, so the stills saved are the pictures at that moment.
    drive.gotoMillis(atMs, true);
    StillOutcome outcome = saveCurrentStills(drive, cameraBits, folder, content.timeCorrection());
    return outcome;
}

int runStills(CliContext& context, const StillArguments& arguments) {
    AppContext& app = context.app();
    CardContent content(app, arguments.row);
    ExportInputs inputs = content.exportInputs();
    // With --current the length given to validation is 1 second, whatever --seconds holds.
    StillExportValues values{arguments.out, parseCameraList(arguments.cameras),
                             arguments.current ? 1 : arguments.seconds};
    StartCheck check = StillExportDialogModel::validateSave(values);
    if (check.result != StartCheck::kGo) throw UserError(check.message.in(app.texts));
    // The highest allowed rate is the last rate item for the recording's largest frame rate; the
    // limit applies to stretches only.
    int topRate = StillExportDialogModel::rateItems(inputs.largestFrameRate()).back();
    if (!arguments.current && (arguments.fps < 1 || arguments.fps > topRate))
        throw UserError("--fps is 1 to " + std::to_string(topRate) + " for this recording");
    // "Current Images" is of one moment of the recording; a stretch may reach past it.
    int64_t startMs = arguments.from.empty() ? content.beginMs()
                      : arguments.current    ? content.timeWithin(arguments.from)
                                             : parseCliTime(arguments.from);
    // --redact and --hide-position-and-time are refused with --current, since only the stretch
    // path passes them to the worker.
    if (arguments.current && !arguments.redact.file.empty())
        throw UserError("--redact hides regions in a stretch of stills, not in --current");
    if (arguments.current && arguments.hidePositionAndTime)
        throw UserError(
            "--hide-position-and-time leaves them out of a stretch of stills, not of --current");
    StillOutcome outcome;
    if (arguments.current) {
        outcome = currentStills(content, values.cameraBits, startMs, values.folder);
    } else {
        StillRequest request{.folder = arguments.out,
                             .startMs = startMs,
                             .endMs = startMs + arguments.seconds * 1000 - 1,
                             .rate = arguments.fps,
                             .timeCorrection = content.timeCorrection(),
                             .redactTracks = arguments.redact.tracks(),
                             .redactStyle = arguments.redact.redactStyle(),
                             .hidePositionAndTime = arguments.hidePositionAndTime};
        // outcome is filled in inside the worker closure; runWorker's own return value is not
        // used, and the outcome is checked below.
        runWorker("stills", [&](WorkerHost& host) {
            outcome = convertStillStretch(inputs, request, values.cameraBits, host);
            return outcome.code;
        });
    }
    // An outcome that is not saved becomes an error built from the dialog's report of it.
    if (!outcome.saved()) throw UserError(StillExportDialogModel::report(outcome, app.texts, " "));
    std::string message = StillExportDialogModel::resultMessage(true).in(app.texts);
    if (arguments.json)
        std::cout << nlohmann::json{{"stills", outcome.written}, {"message", message}}.dump(2)
                  << "\n";
    else
        std::cout << message << ": " << outcome.written << " stills in " << values.folder << "\n";
    return 0;
}

void registerExportAvi(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<AviArguments>();
    CLI::App* command = cli.add_subcommand(
        "export-avi", "Write a stretch of a loaded row as one AVI file per camera");
    // In the callback, requireOneRow runs during parsing, so a missing or doubled row choice fails
    // before context.run is stored.
    addCardRowOptions(*command, arguments->row, true);
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    addStretchOptions(*command, arguments->from, arguments->to);
    command->add_option("--fps", arguments->fps, "Frames per second (1-30)")->check(countValue());
    command->add_option("--quality", arguments->quality, "JPEG quality (10-100)")
        ->check(countValue());
    command->add_option("--out", arguments->out, "Folder to write into")->required();
    command->add_option(
        "--name", arguments->name,
        "Base name (default YYYYMMDD_hhmmss, or \"recording\" with the time hidden)");
    arguments->redact.addOptions(*command);
    addHidePositionAndTimeFlag(*command, arguments->hidePositionAndTime);
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    addGpsTimeFlag(*command, context);
    command->callback([&context, arguments] {
        requireOneRow(arguments->row);
        context.run = [&context, arguments] { return runExportAvi(context, *arguments); };
    });
}

void registerStills(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<StillArguments>();
    CLI::App* command =
        cli.add_subcommand("stills", "Save pictures of a loaded row as JPEG stills");
    addCardRowOptions(*command, arguments->row, false);
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    // The flag's handle lets --seconds and --fps exclude --current.
    auto* current =
        command->add_flag("--current", arguments->current, "The pictures at --from only");
    command->add_option("--from", arguments->from, "Start \"YYYY.MM.DD hh:mm:ss\"")
        ->check(timeValue());
    command->add_option("--seconds", arguments->seconds, "Length of the stretch (whole seconds)")
        ->check(secondsValue())
        ->excludes(current);
    command->add_option("--fps", arguments->fps, "Stills per second")
        ->check(countValue())
        ->excludes(current);
    command->add_option("--out", arguments->out, "Folder to write into")->required();
    arguments->redact.addOptions(*command);
    addHidePositionAndTimeFlag(*command, arguments->hidePositionAndTime);
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    addGpsTimeFlag(*command, context);
    command->callback([&context, arguments] {
        requireOneRow(arguments->row);
        context.run = [&context, arguments] { return runStills(context, *arguments); };
    });
}

}  // namespace

// Registers export-avi first and stills second.
void registerVideoExportCommands(CLI::App& cli, CliContext& context) {
    registerExportAvi(cli, context);
    registerStills(cli, context);
}

}  // namespace dl::cli
