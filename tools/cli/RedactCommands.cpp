// "find-redactions": suggestions of faces and number plates to hide in a stretch of a loaded
// row, found by OpenCV's cascades in one picture every --every milliseconds, written as a
// tracks file (each a followed box from where it was found) for export-mp4 --redact after
// the user has checked it.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/CardContent.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliProgress.h"
#include "export/CameraTrackPictures.h"
#include "platform/InterruptWatch.h"
#include "redact/FaceAndPlateFinder.h"
#include "redact/TracksFile.h"

namespace dl::cli {

namespace {

// With the defaults, every camera is searched and one picture is looked at each 500 ms. An empty
// from or to means the row's own beginning or end.
struct FindArguments {
    CardRowChoice row;
    std::string cameras = "1,2,3", from, to, out;
    int everyMs = 500;
    bool json = false;
};

int runFindRedactions(CliContext& context, const FindArguments& arguments) {
    AppContext& app = context.app();
    CardContent content(app, arguments.row);
    ExportInputs inputs = content.exportInputs();
    int64_t startMs = arguments.from.empty() ? content.beginMs() : parseCliTime(arguments.from);
    // A given --to has 999 ms added, so the whole second it names is searched; a --to of 10:00:05
    // ends at 10:00:05.999. The row's own end is taken as it is.
    int64_t endMs = arguments.to.empty() ? content.endMs() : parseCliTime(arguments.to) + 999;
    if (endMs < startMs) throw UserError("--to lies before --from");
    // The spacing is checked before the cascades are loaded, so a bad --every fails quickly.
    if (arguments.everyMs < 40) throw UserError("--every is at least 40 milliseconds");
    FaceAndPlateFinder finder;
    if (!finder.loaded()) throw UserError(finder.error());
    int cameraBits = parseCameraList(arguments.cameras);

    std::vector<CameraInputs> cameras;
    // Bit n of cameraBits selects camera index n. A camera is kept only when it was chosen and the
    // row has it. The pointers refer into inputs, which must outlive the search.
    for (int camera = 0; camera < 3; ++camera)
        if ((cameraBits & (1 << camera)) && inputs.hasCamera(camera))
            cameras.push_back({camera, &inputs.frames(camera), &inputs.decoder(camera)});
    std::vector<RedactSuggestion> suggestions;
    StderrProgressHost host("find-redactions");
    {
        InterruptWatch watch(host.cancelFlag());
        suggestions = findSuggestions(finder, cameras, startMs, endMs, arguments.everyMs, host);
    }
    // A cancelled search writes no tracks file.
    if (host.cancelRequested()) throw UserError("find-redactions: cancelled");
    std::string error;
    // The file is written before anything is printed, so a write error leaves no listing on
    // stdout.
    if (!writeTracksFile(arguments.out, tracksOfSuggestions(suggestions), error))
        throw UserError(error);

    nlohmann::json list = nlohmann::json::array();
    // The list is built once for both outputs. Cameras are shown 1-based, and a kind other than
    // Plate is shown as "face".
    for (const RedactSuggestion& suggestion : suggestions)
        list.push_back({{"camera", suggestion.camera + 1},
                        {"time", redactTimeText(suggestion.timeMs)},
                        {"kind", suggestion.kind == SuggestionKind::Plate ? "plate" : "face"},
                        {"x", suggestion.box.x},
                        {"y", suggestion.box.y},
                        {"w", suggestion.box.width},
                        {"h", suggestion.box.height}});
    if (arguments.json) {
        std::cout << nlohmann::json{{"file", arguments.out},
                                    {"suggestions", list},
                                    {"notice", kDetectionOnlySuggests}}
                         .dump(2)
                  << "\n";
        return 0;
    }
    for (const nlohmann::json& entry : list)
        std::cout << "camera " << entry["camera"] << ", " << entry["time"].get<std::string>()
                  << ": " << entry["kind"].get<std::string>() << " at " << entry["x"] << ","
                  << entry["y"] << " " << entry["w"] << "x" << entry["h"] << "\n";
    // The count covers every suggestion, and the notice is repeated after it.
    std::cout << suggestions.size() << " suggestions written to " << arguments.out << "\n"
              << kDetectionOnlySuggests << "\n";
    return 0;
}

}  // namespace

void registerRedactCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<FindArguments>();
    CLI::App* command = cli.add_subcommand(
        "find-redactions", "Suggest faces and number plates to hide, as a tracks file");
    addCardRowOptions(*command, arguments->row, true);
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    addStretchOptions(*command, arguments->from, arguments->to);
    command->add_option("--every", arguments->everyMs,
                        "Milliseconds between the pictures looked at (default 500)");
    command->add_option("--out", arguments->out, "The tracks file to write")->required();
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback([&context, arguments] {
        requireOneRow(arguments->row);
        context.run = [&context, arguments] { return runFindRedactions(context, *arguments); };
    });
}

}  // namespace dl::cli
