// "print": data sheets of a loaded row into a PDF, as the print command prints them: the
// chosen frames of an event or normal row (one or four per page, each with its data
// lines), a memo's still, or a log row's report with its G-sensor graph and GPS page.
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CardContent.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliGui.h"
#include "cli/CliProgress.h"
#include "export/loaded/PrintFrames.h"
#include "platform/InterruptWatch.h"
#include "platform/SystemTime.h"
#include "playback/GSensorData.h"
#include "print/SheetOutput.h"

namespace dl::cli {

namespace {

// The defaults choose all three cameras and one frame per page; an empty frames list means the
// recording's start, and zoomLevel applies only to a log row's G-sensor graph.
struct PrintArguments {
    CardRowChoice row;
    std::string cameras = "1,2,3", frames, layout = "1x1", title, comment, pdf;
    int zoomLevel = GSensorData::kDefaultZoomLevel;
    bool json = false;
};

// The chosen moments (the recording's start when none), each within the recording.
std::vector<int64_t> momentsOf(const std::string& list, const CardContent& content) {
    // Empty items are skipped, so "a,,b" or a trailing comma still give two moments. Each item is
    // placed within the recording by timeWithin, and an empty list yields the single moment
    // beginMs().
    std::vector<int64_t> moments;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item.empty()) continue;
        moments.push_back(content.timeWithin(item));
    }
    if (moments.empty()) moments.push_back(content.beginMs());
    return moments;
}

// The page content depends on the loaded kind: a memo prints its stills, a log prints its records,
// and any other kind prints the chosen cameras' frames at the chosen moments. An empty result
// fails with a UserError.
PrintContent printContent(CardContent& content, const PrintArguments& arguments, int carPulse,
                          const LanguageTable& texts) {
    PrintContent print;
    print.pageKind = int(content.loadedKind());
    print.carPulseType = carPulse;
    print.zoomLevel = arguments.zoomLevel;
    print.printTimeMs = currentLocalMillis();
    print.timeCorrection = content.timeCorrection();
    // A memo whose stills all fail to load reports the general print failure message, together
    // with the file error collected from memoPrintFrames.
    if (content.loadedKind() == LoadedKind::Memo) {
        if (!content.memos().empty()) print.entryPath = content.memos().front();
        FileError unusable;
        print.frames = memoPrintFrames(content.memos(), &unusable);
        if (print.frames.empty())
            throw UserError(messageWithError(printResultMessage(false).in(texts), unusable, " "));
        print.sources = printSources(print.frames);
        return print;
    }
    if (content.loadedKind() == LoadedKind::Log) {
        print.entryPath = content.log().path();
        auto records = content.log().records();
        print.log.assign(records.begin(), records.end());
        print.sources = printSources({}, {content.log().path()});
        // This replaces the correction set above: a log takes its own correction from the log, and
        // keeps only the user's wanted flag.
        print.timeCorrection = correctionOfLog(content.log(), content.timeCorrection().wanted);
        return print;
    }
    print.entryPath = content.drive().chosenPath();
    print.gpsOffsetMs = content.gpsOffsetMs();
    ExportInputs inputs = content.exportInputs();
    print.frames = collectPrintFrames(inputs, parseCameraList(arguments.cameras),
                                      momentsOf(arguments.frames, content));
    // Fails here when none of the chosen cameras has a picture at any of the moments.
    if (print.frames.empty()) throw UserError("no picture at the chosen moments");
    print.sources = printSources(print.frames);
    return print;
}

// The chain runs in order: content, then page content, then preview model, then painter, then PDF.
// The model's page count drives how many sheets the painter draws.
int runPrint(CliContext& context, const PrintArguments& arguments) {
    AppContext& app = context.app();
    CardContent content(app, arguments.row);
    CliGui gui;

    PrintContent print = printContent(content, arguments, content.carPulseType(), app.texts);
    print.format = app.settings.display;
    PrintPreviewModel model(print.pageKind, int(print.frames.size()));
    // "2x2" puts four frames on a page. Any other value puts one; registration allows only "1x1"
    // and "2x2".
    model.setFramesPerPage(arguments.layout == "2x2" ? 4 : 1);
    model.title = arguments.title;
    model.comment = arguments.comment;
    SheetPainter painter(print, model, app.texts);
    StderrProgressHost host("print");
    // For the rest of the function, an interrupt sets the host's cancel flag, and printSheetsToPdf
    // sees it through the host.
    InterruptWatch watch(host.cancelFlag());
    FileError error;
    int code = printSheetsToPdf(arguments.pdf,
                                printDocumentTitle(print.pageKind, print.entryPath, app.texts),
                                painter, model.pageCount(), host, &error);
    // Cancellation is checked before the general failure so that it gets its own message instead
    // of the error text.
    if (code == kExportCancelled) throw UserError("Print cancelled");
    std::string message = printResultMessage(code == kExportDone).in(app.texts);
    if (code != kExportDone) throw UserError(messageWithError(message, error, " "));
    if (arguments.json)
        std::cout << nlohmann::json{{"pdf", arguments.pdf},
                                    {"pages", model.pageCount()},
                                    {"frames", print.frames.size()},
                                    {"message", message}}
                         .dump(2)
                  << "\n";
    else
        std::cout << message << ": " << model.pageCount() << " pages in " << arguments.pdf << "\n";
    return 0;
}

}  // namespace

// The arguments live in a shared_ptr captured by both lambdas, so they outlive this function.
// After parsing, the callback checks that exactly one row was chosen and defers the work to
// context.run.
void registerPrintCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<PrintArguments>();
    CLI::App* command = cli.add_subcommand("print", "Print data sheets of a loaded row to a PDF");
    addCardRowOptions(*command, arguments->row, true, true);
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    command->add_option("--frames", arguments->frames,
                        "Moments \"YYYY.MM.DD hh:mm:ss\", comma-separated (default: the start)");
    command->add_option("--layout", arguments->layout, "Frames per page")
        ->check(CLI::IsMember({"1x1", "2x2"}));
    command
        ->add_option("--zoom", arguments->zoomLevel,
                     "The log report's G-sensor graph zoom level (1 to 4)")
        ->check(CLI::Range(1, 4));
    command->add_option("--title", arguments->title, "Title");
    command->add_option("--comment", arguments->comment, "Comment");
    command->add_option("--pdf", arguments->pdf, "PDF file to write")->required();
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    addGpsTimeFlag(*command, context);
    addDisplayOptions(*command, context);
    command->callback([&context, arguments] {
        requireOneRow(arguments->row);
        context.run = [&context, arguments] { return runPrint(context, *arguments); };
    });
}

}  // namespace dl::cli
