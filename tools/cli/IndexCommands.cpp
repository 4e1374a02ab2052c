// "index": loads a video or audio index/data pair and prints what the readers make of it.
#include <cstdio>
#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "formats/CInfoAdxFile.h"
#include "formats/CInfoVdxFile.h"
#include "formats/RecorderTime.h"
#include "platform/TextCodec.h"

namespace dl::cli {

namespace {

// Filled by the parser through the shared pointer made in registerIndexCommands. frameFilter and
// mapType are passed only to the video loader, and an absent mapType falls back to the viewer
// setting when the command runs.
struct IndexArguments {
    std::string file;
    bool json = false;
    int frameFilter = 0;
    std::optional<int> mapType;
};

// Fields are zero-padded to fixed widths and milliseconds are dropped, so 9 h 5 min 3 s prints as
// 09:05:03 after the dotted date. This form is used for the summary's first and last time.
std::string listTime(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u.%02u.%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Dashed date with milliseconds, used for every frame, audio block and event time. 250 ms prints
// as .250 after the seconds.
std::string frameTime(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

// The angle stays in the three parts the frame holds, with no conversion to decimal degrees. The
// hemisphere character becomes a one-letter string.
nlohmann::json angleJson(char hemisphere, uint16_t degrees, uint16_t minutes, float seconds) {
    return {{"hemisphere", std::string(1, hemisphere)},
            {"degrees", degrees},
            {"minutes", minutes},
            {"seconds", seconds}};
}

// One JSON object per video frame, holding the fields as read. Latitude and longitude both go
// through angleJson.
nlohmann::json videoFrameJson(const FRAMEINFOVIDEO& f) {
    return {{"offset", f.offset},
            {"size", f.size},
            {"time", frameTime(f.time)},
            {"frameType", f.frameType},
            {"recPhase", f.recPhase},
            {"accel", {{"x", f.accelX}, {"y", f.accelY}, {"z", f.accelZ}}},
            {"gpsValid", f.gpsValid},
            {"latitude", angleJson(f.latHemisphere, f.latDegrees, f.latMinutes, f.latSeconds)},
            {"longitude", angleJson(f.lonHemisphere, f.lonDegrees, f.lonMinutes, f.lonSeconds)},
            {"speed", f.speed},
            {"carSignals", f.carSignals},
            {"triggerKind", f.triggerKind}};
}

// Each time appears twice, as text and as the TimeToMillis value, so a reader can compare or
// subtract times without parsing them.
nlohmann::json eventJson(const EVENT_INFO& e) {
    return {{"kind", e.kind},
            {"triggerTime", frameTime(e.triggerTime)},
            {"triggerTimeMs", TimeToMillis(e.triggerTime)},
            {"endTime", frameTime(e.endTime)},
            {"endTimeMs", TimeToMillis(e.endTime)}};
}

// The part every pair shares: attributes, count, first/last time, rate, load path.
nlohmann::json summaryJson(const IndexAttributes& a, int frameCount, const SYSTEMTIME& first,
                           const SYSTEMTIME& last, float frameRate, LoadPath path) {
    // With no frames, first and last are not formatted, and 0 and an empty string are written
    // instead.
    bool empty = frameCount == 0;
    return {{"fileAttr", a.fileAttr},
            {"channelIndex", a.channelIndex},
            {"eventKind", a.eventKind},
            {"formatVersion", a.formatVersion},
            {"codecKind", a.codecKind},
            {"frameCount", frameCount},
            {"firstTimeMs", empty ? 0 : TimeToMillis(first)},
            {"firstTime", empty ? "" : listTime(first)},
            {"lastTimeMs", empty ? 0 : TimeToMillis(last)},
            {"lastTime", empty ? "" : listTime(last)},
            {"frameRate", frameRate},
            {"loadPath", loadPathName(path)}};
}

// Reads its values back out of the summary JSON, so the text output and the JSON output share one
// source. The keys read here must be the ones summaryJson writes.
void printSummary(const std::string& file, const nlohmann::json& s) {
    std::printf("%s\n", file.c_str());
    std::printf("  load path    %s\n", s["loadPath"].get<std::string>().c_str());
    std::printf(
        "  attributes   fileAttr %d, channelIndex %d, eventKind %d, formatVersion %d, "
        "codecKind %d\n",
        s["fileAttr"].get<int>(), s["channelIndex"].get<int>(), s["eventKind"].get<int>(),
        s["formatVersion"].get<int>(), s["codecKind"].get<int>());
    std::printf("  frames       %d\n", s["frameCount"].get<int>());
    std::printf("  first time   %s\n", s["firstTime"].get<std::string>().c_str());
    std::printf("  last time    %s\n", s["lastTime"].get<std::string>().c_str());
    std::printf("  frame rate   %.2f\n", s["frameRate"].get<double>());
}

// A missing block yields a zeroed time instead of being dereferenced.
SYSTEMTIME timeOrZero(const FRAMEINFOAUDIO* block) {
    return block ? block->time : SYSTEMTIME{};
}

// The audio summary passes 0 as the frame rate. Text mode prints the summary only, and JSON adds
// one entry per block with its offset, size and time.
int showAudioPair(const IndexArguments& args) {
    CInfoAdxFile pair;
    if (!pair.Load(args.file)) throw UserError("cannot load the audio pair of " + args.file);
    if (pair.frameCount() == 0) throw UserError("no audio blocks in " + args.file);
    nlohmann::json out =
        summaryJson(pair.attributes(), pair.frameCount(), timeOrZero(pair.GetFrame(0)),
                    timeOrZero(pair.GetFrame(pair.frameCount() - 1)), 0.0f, pair.loadPath());
    if (!args.json) {
        printSummary(args.file, out);
        return 0;
    }
    out["frames"] = nlohmann::json::array();
    for (const FRAMEINFOAUDIO& block : pair.frames())
        out["frames"].push_back(
            {{"offset", block.offset}, {"size", block.size}, {"time", frameTime(block.time)}});
    std::cout << out.dump(2) << "\n";
    return 0;
}

int showVideoPair(const IndexArguments& args, int mapType) {
    CInfoVdxFile pair;
    if (!pair.Load(args.file, args.frameFilter, mapType))
        throw UserError("cannot load the video pair of " + args.file);
    if (pair.frameCount() == 0) throw UserError("no frames in " + args.file);
    // The event list is built once the pair is known to hold frames, and before either output path
    // reads events().
    pair.BuildEventList();
    nlohmann::json out = summaryJson(pair.attributes(), pair.frameCount(), pair.GetFirstTime(),
                                     pair.GetLastTime(), pair.GetFrameRate(), pair.loadPath());
    if (!args.json) {
        printSummary(args.file, out);
        std::printf("  events       %zu\n", pair.events().size());
        return 0;
    }
    out["frames"] = nlohmann::json::array();
    for (const FRAMEINFOVIDEO& frame : pair.frames())
        out["frames"].push_back(videoFrameJson(frame));
    out["events"] = nlohmann::json::array();
    for (const EVENT_INFO& event : pair.events())
        out["events"].push_back(eventJson(event));
    std::cout << out.dump(2) << "\n";
    return 0;
}

// Only the last four characters are compared, after lowering ASCII case. "CLIP.ADD" counts as
// audio, while "clip.vdd" or any other ending goes to the video loader.
bool isAudioPath(const std::string& path) {
    std::string lower = toLowerAscii(path);
    auto endsWith = [&lower](const char* ext) {
        return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ext) == 0;
    };
    return endsWith(".adx") || endsWith(".add");
}

}  // namespace

// The callback only stores the work in context.run, so nothing loads until the caller runs it
// after parsing. The shared pointer keeps the arguments alive in both lambdas after this function
// returns.
void registerIndexCommands(CLI::App& cli, CliContext& context) {
    auto args = std::make_shared<IndexArguments>();
    CLI::App* command =
        cli.add_subcommand("index", "Load a .vdx/.vdd or .adx/.add pair and show its frames");
    command->add_option("FILE", args->file, "Index or data file of the pair")->required();
    command->add_flag("--json", args->json, "Print every frame and event as JSON");
    command->add_option("--filter", args->frameFilter,
                        "Frame filter: 1000 or more keeps only stand-alone frames");
    command->add_option("--map-type", args->mapType,
                        "MapType for the position checks (default: the viewer setting)");
    command->callback([&context, args] {
        context.run = [&context, args] {
            // The file's existence is checked before its extension picks the loader.
            requireFile(args->file);
            if (isAudioPath(args->file)) return showAudioPair(*args);
            // An explicit --map-type wins. Without it, the value comes from the app's settings,
            // read only at run time.
            int mapType = args->mapType ? *args->mapType : context.app().settings.mapType;
            return showVideoPair(*args, mapType);
        };
    });
}

}  // namespace dl::cli
