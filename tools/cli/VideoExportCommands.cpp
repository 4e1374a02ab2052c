// "export-avi" and "stills": a stretch of a recording as one AVI file per camera, or as
// JPEG stills at a chosen rate. The recording is named by one of its video data files
// (--video); its other cameras and its audio are the files of the same entry number in
// the card's other channel folders and its audio folder.
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CliCommon.h"
#include "cli/CliProgress.h"
#include "export/AviExportDialogModel.h"
#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "export/RecordingSources.h"
#include "export/StillConversionWorker.h"
#include "export/StillExportDialogModel.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"

namespace dl::cli {

namespace {

// The files of one recording: a video pair per camera that has one, and the audio pair.
struct LoadedRecording {
    std::array<std::unique_ptr<CInfoVdxFile>, 3> cameras;
    std::unique_ptr<CInfoAdxFile> audio;

    int64_t firstMs() const;
    int64_t lastMs() const;
    float largestFrameRate() const;
};

int64_t LoadedRecording::firstMs() const {
    for (const auto& camera : cameras)
        if (camera && camera->frameCount() > 0) return TimeToMillis(camera->GetFirstTime());
    return 0;
}

int64_t LoadedRecording::lastMs() const {
    int64_t last = 0;
    for (const auto& camera : cameras)
        if (camera && camera->frameCount() > 0)
            last = std::max(last, TimeToMillis(camera->GetLastTime()));
    return last;
}

float LoadedRecording::largestFrameRate() const {
    float rate = 1.0f;
    for (const auto& camera : cameras)
        if (camera && camera->frameCount() > 0) rate = std::max(rate, camera->GetFrameRate());
    return rate;
}

// The file of the same entry ("NNNN,") in a sibling folder of the card, if any.
std::optional<std::string> entryFile(const std::string& cardRoot, const std::string& top,
                                     const std::string& kind, const std::string& entry,
                                     const std::string& extension) {
    std::optional<std::string> folder = resolvePath(cardRoot, top + "/" + kind, EntryKind::Folder);
    if (!folder) return std::nullopt;
    std::vector<std::string> found =
        findEntries(*folder, entry + ",*" + extension, EntryKind::File);
    if (found.empty()) return std::nullopt;
    return found.front();
}

LoadedRecording loadRecording(const std::string& videoPath, int mapType) {
    std::string kindFolder = parentFolderOf(videoPath);  // card/chN/event
    std::string cardRoot = parentFolderOf(parentFolderOf(kindFolder));
    std::string kind = fileNameOf(kindFolder);
    std::string name = fileNameOf(videoPath);
    std::string entry = name.substr(0, name.find(','));
    if (!isRegularFile(videoPath) || entry.empty() || entry == name)
        throw UserError("not a recording's video file: " + videoPath);
    LoadedRecording recording;
    for (int channel = 0; channel < 3; ++channel) {
        std::string top = "ch" + std::to_string(channel + 1);
        std::optional<std::string> path = entryFile(cardRoot, top, kind, entry, ".vdd");
        auto file = std::make_unique<CInfoVdxFile>();
        if (path && file->Load(*path, 0, mapType) && file->frameCount() > 0)
            recording.cameras[size_t(channel)] = std::move(file);
    }
    std::optional<std::string> audioPath = entryFile(cardRoot, "audio", kind, entry, ".add");
    auto audio = std::make_unique<CInfoAdxFile>();
    if (audioPath && audio->Load(*audioPath)) recording.audio = std::move(audio);
    if (recording.firstMs() == 0) throw UserError("no frames in " + videoPath);
    return recording;
}

// "YYYY.MM.DD hh:mm:ss" as play milliseconds.
int64_t parseTime(const std::string& text) {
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

int parseCameras(const std::string& text) {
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

std::string timeText(int64_t ms) {
    SYSTEMTIME time = systemTimeFromLocalMillis(ms).value_or(SYSTEMTIME{});
    char text[64];
    std::snprintf(text, sizeof text, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

// A camera's reader and codecs for one export.
struct CameraCodecs {
    std::unique_ptr<VdxCameraFrames> frames;
    CCodecMpeg4 mpeg4;
    CCodecJpg jpeg;
    Mpeg4FrameDecoder mpeg4Decoder{mpeg4};
    JpegFrameDecoder jpegDecoder{jpeg};
    JpegFrameEncoder encoder{jpeg};

    FrameDecoder& decoder() { return decoderFor(frames->codecKind(), jpegDecoder, mpeg4Decoder); }
};

std::array<std::unique_ptr<CameraCodecs>, 3> cameraCodecs(const LoadedRecording& recording) {
    std::array<std::unique_ptr<CameraCodecs>, 3> codecs;
    for (size_t camera = 0; camera < 3; ++camera) {
        if (!recording.cameras[camera]) continue;
        codecs[camera] = std::make_unique<CameraCodecs>();
        codecs[camera]->frames = std::make_unique<VdxCameraFrames>(
            std::vector<const CInfoVdxFile*>{recording.cameras[camera].get()});
    }
    return codecs;
}

int runWorker(const char* command, const std::function<int(WorkerHost&)>& work) {
    StderrProgressHost host(command);
    InterruptWatch watch(host.cancelFlag());
    return work(host);
}

struct AviArguments {
    std::string video, cameras = "1,2,3", out, name, from, to;
    int fps = 30;
    int quality = 70;
    bool json = false;
};

int runExportAvi(CliContext& context, const AviArguments& arguments) {
    AppContext& app = context.app();
    LoadedRecording recording = loadRecording(arguments.video, app.settings.mapType);
    int64_t startMs = arguments.from.empty() ? recording.firstMs() : parseTime(arguments.from);
    int64_t endMs = arguments.to.empty() ? recording.lastMs() : parseTime(arguments.to) + 999;
    AviExportValues values{arguments.out, arguments.name, parseCameras(arguments.cameras),
                           int((endMs - startMs) / 1000)};
    if (values.baseName.empty())
        values.baseName = AviExportDialogModel::defaultBaseName(
            systemTimeFromLocalMillis(startMs).value_or(SYSTEMTIME{}));
    StartCheck check = AviExportDialogModel::validateStart(values);
    if (check.result != StartCheck::kGo) throw UserError(check.message.in(app.texts));
    if (arguments.quality < 10 || arguments.quality > 100 || arguments.fps < 1 ||
        arguments.fps > 30)
        throw UserError("--fps is 1 to 30 and --quality 10 to 100");

    auto codecs = cameraCodecs(recording);
    std::array<AviExportCamera, 3> cameras;
    for (size_t camera = 0; camera < 3; ++camera)
        if (codecs[camera])
            cameras[camera] = {codecs[camera]->frames.get(), &codecs[camera]->decoder(),
                               &codecs[camera]->encoder};
    AdxAudioSeconds audio({recording.audio.get()});
    AviExportTexts texts;
    static const char* const kNameKeys[] = {"FrontView", "InteriorView", "RearView"};
    for (size_t camera = 0; camera < 3; ++camera)
        texts.cameraNames[camera] =
            app.texts.text("GUI", kNameKeys[camera], texts.cameraNames[camera]);
    texts.converting = app.texts.text("GUI", "Converting", texts.converting);
    AviExportWorker worker({.folder = values.folder,
                            .baseName = values.baseName,
                            .cameraBits = values.cameraBits,
                            .startMs = startMs,
                            .endMs = endMs,
                            .rate = arguments.fps,
                            .quality = arguments.quality},
                           cameras, &audio, texts);
    int code = runWorker("export-avi", [&](WorkerHost& host) { return worker.run(host); });
    std::string message = AviExportDialogModel::completionMessage(code).in(app.texts);
    if (code != kExportDone) throw UserError(message);
    std::vector<std::string> files;
    for (int camera = 0; camera < 3; ++camera)
        if (cameras[size_t(camera)].frames && (values.cameraBits & (1 << camera)))
            files.push_back(worker.pathFor(camera));
    if (arguments.json)
        std::cout << nlohmann::json{{"files", files},
                                    {"fromMs", startMs},
                                    {"from", timeText(startMs)},
                                    {"toMs", endMs},
                                    {"to", timeText(endMs)},
                                    {"message", message}}
                         .dump(2)
                  << "\n";
    else
        for (const std::string& file : files)
            std::cout << file << "\n";
    return 0;
}

struct StillArguments {
    std::string video, cameras = "1,2,3", out, from;
    int seconds = 1;
    int fps = 1;
    bool json = false;
};

int runStills(CliContext& context, const StillArguments& arguments) {
    AppContext& app = context.app();
    LoadedRecording recording = loadRecording(arguments.video, app.settings.mapType);
    StillExportValues values{arguments.out, parseCameras(arguments.cameras), arguments.seconds};
    StartCheck check = StillExportDialogModel::validateSave(values);
    if (check.result != StartCheck::kGo) throw UserError(check.message.in(app.texts));
    int topRate = StillExportDialogModel::rateItems(recording.largestFrameRate()).back();
    if (arguments.fps < 1 || arguments.fps > topRate)
        throw UserError("--fps is 1 to " + std::to_string(topRate) + " for this recording");
    int64_t startMs = arguments.from.empty() ? recording.firstMs() : parseTime(arguments.from);
    auto codecs = cameraCodecs(recording);
    int written = 0;
    int code = kExportDone;
    for (int camera = 0; camera < 3 && code == kExportDone; ++camera) {
        if (!(values.cameraBits & (1 << camera)) || !codecs[size_t(camera)]) continue;
        CameraCodecs& codec = *codecs[size_t(camera)];
        StillConversionWorker worker({.folder = values.folder,
                                      .camera = camera,
                                      .startMs = startMs,
                                      .endMs = startMs + arguments.seconds * 1000 - 1,
                                      .rate = arguments.fps},
                                     *codec.frames, codec.decoder(), codec.encoder);
        code = runWorker("stills", [&](WorkerHost& host) { return worker.run(host); });
        written += worker.stillsWritten();
    }
    std::string message = StillExportDialogModel::resultMessage(code == kExportDone).in(app.texts);
    if (code != kExportDone) throw UserError(message);
    if (arguments.json)
        std::cout << nlohmann::json{{"stills", written}, {"message", message}}.dump(2) << "\n";
    else
        std::cout << message << ": " << written << " stills in " << values.folder << "\n";
    return 0;
}

void registerExportAvi(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<AviArguments>();
    CLI::App* command = cli.add_subcommand(
        "export-avi", "Write a stretch of a recording as one AVI file per camera");
    command->add_option("--video", arguments->video, "A video data file (.vdd) of the recording")
        ->required();
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    command->add_option("--from", arguments->from, "Start \"YYYY.MM.DD hh:mm:ss\"");
    command->add_option("--to", arguments->to, "End \"YYYY.MM.DD hh:mm:ss\" (its whole second)");
    command->add_option("--fps", arguments->fps, "Frames per second (1-30)");
    command->add_option("--quality", arguments->quality, "JPEG quality (10-100)");
    command->add_option("--out", arguments->out, "Folder to write into")->required();
    command->add_option("--name", arguments->name, "Base name (default YYYYMMDD_hhmmss)");
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback([&context, arguments] {
        context.run = [&context, arguments] { return runExportAvi(context, *arguments); };
    });
}

void registerStills(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<StillArguments>();
    CLI::App* command =
        cli.add_subcommand("stills", "Save a stretch of a recording as JPEG stills");
    command->add_option("--video", arguments->video, "A video data file (.vdd) of the recording")
        ->required();
    command->add_option("--cameras", arguments->cameras, "Cameras, e.g. 1,2,3");
    command->add_option("--from", arguments->from, "Start \"YYYY.MM.DD hh:mm:ss\"");
    command->add_option("--seconds", arguments->seconds, "Length of the stretch");
    command->add_option("--fps", arguments->fps, "Stills per second");
    command->add_option("--out", arguments->out, "Folder to write into")->required();
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback([&context, arguments] {
        context.run = [&context, arguments] { return runStills(context, *arguments); };
    });
}

}  // namespace

void registerVideoExportCommands(CLI::App& cli, CliContext& context) {
    registerExportAvi(cli, context);
    registerStills(cli, context);
}

}  // namespace dl::cli
