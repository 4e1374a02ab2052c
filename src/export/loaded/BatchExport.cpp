/*
 * Runs a batch of exports over catalogue entries, one job per entry, for a chosen format. For each
 * entry, run calls runJob, which skips an output that already exists and then loads the entry and
 * checks it for damage. writeEntry then writes the entry with the matching worker into a staging
 * folder, and commit moves the result into the output folder. Output names come from the format
 * table and the entry's key path. Each job reports to the BatchHost at its start and end.
 */
#include "export/loaded/BatchExport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "catalogue/EntryInfo.h"
#include "export/AviExportDialogModel.h"
#include "export/AviExportWorker.h"
#include "export/CsvTable.h"
#include "export/GpxDocument.h"
#include "export/KmlExportDialogModel.h"
#include "export/KmlExportWorker.h"
#include "export/Mp4ExportWorker.h"
#include "export/ReplacingFile.h"
#include "export/StillExportDialogModel.h"
#include "export/loaded/ExportInputs.h"
#include "export/loaded/HeadlessCard.h"
#include "export/loaded/LoadedTelemetry.h"
#include "export/loaded/StillStretch.h"
#include "formats/EntryName.h"
#include "platform/CFormat.h"
#include "platform/FileSearch.h"

namespace dl {

namespace fs = std::filesystem;

namespace {

// Bits 0, 1 and 2, one per camera, matching the 1 << camera tests in ExportInputs.
constexpr int kAllCameras = 7;

struct FormatInfo {
    BatchFormat format;
    const char* name;
    const char* suffix;  // of the output's name: a file's extension, or a folder's "-avi"
};

// The suffix is also used in writeEntry to strip "-avi" back off the AVI base name.
constexpr FormatInfo kFormats[] = {
    {BatchFormat::Mp4, "mp4", ".mp4"},          {BatchFormat::Avi, "avi", "-avi"},
    {BatchFormat::Stills, "stills", "-stills"}, {BatchFormat::Gpx, "gpx", ".gpx"},
    {BatchFormat::Csv, "csv", ".csv"},          {BatchFormat::Kml, "kml", ".kml"},
};

const FormatInfo& infoOf(BatchFormat format) {
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return info;
    // A format not in the table falls back to the first row (MP4).
    return kFormats[0];
}

// Every chosen camera's track of the drive, for the telemetry formats.
std::vector<TelemetryTrack> tracksOf(HeadlessCard& card, CDriveRecInfo& drive) {
    // The vector holds exactly one track, the drive's, which lets writeText use tracks.front().
    ViewerSession& session = card.session();
    return {telemetryOfDrive(drive, session.timeCorrection(), session.recorderZone(),
                             card.cardFolder())};
}

// A row without speed or course reports 0 for it.
std::vector<KmlFix> kmlFixesOf(const TelemetryTrack& track) {
    std::vector<KmlFix> fixes;
    for (const TelemetryRow& row : track.rows)
        fixes.push_back({.timeMs = row.recorderMs,
                         .valid = row.fix,
                         .latitude = row.latitude,
                         .longitude = row.longitude,
                         .speedKmh = float(row.speedKmh.value_or(0)),
                         .course = float(row.courseDeg.value_or(0))});
    return fixes;
}

// Moves what the job wrote into the output folder: helpers (the KML icons) first where
// none are yet, the output itself last, so it appears only when complete.
bool commit(const std::string& staging, const std::string& outFolder, const std::string& name,
            std::string& reason) {
    // One error_code is reused throughout; each call overwrites it, so the check after the last
    // rename reflects only that rename.
    std::error_code error;
    for (const fs::directory_entry& item : fs::directory_iterator(staging, error)) {
        const std::string itemName = item.path().filename().string();
        // The output itself is skipped here so that it is moved last.
        if (itemName == name) continue;
        const fs::path target = fs::path(outFolder) / itemName;
        // A helper that already exists in the output folder is kept; the staged copy is deleted
        // along with the staging folder.
        if (!fs::exists(target, error)) fs::rename(item.path(), target, error);
    }
    fs::rename(fs::path(staging) / name, fs::path(outFolder) / name, error);
    if (error) {
        reason = "cannot move " + name + " into " + outFolder + ": " + error.message();
        return false;
    }
    fs::remove_all(staging, error);
    return true;
}

BatchResult finish(BatchHost& host, BatchResult result) {
    host.jobFinished(result);
    return result;
}

}  // namespace

std::optional<BatchFormat> batchFormatNamed(const std::string& name) {
    for (const FormatInfo& info : kFormats)
        if (name == info.name) return info.format;
    return std::nullopt;
}

const char* batchFormatName(BatchFormat format) {
    return infoOf(format).name;
}

// Example: an event entry numbered 4 whose key file's time is 2012-05-01 10:21:40 gives
// "event_0004_2012-05-01_10-21-40" plus the format's suffix; the number is printed with no
// decimals and padded to four digits.
std::string batchOutputName(CatalogueList list, const std::string& keyPath, BatchFormat format) {
    const SYSTEMTIME t = entryTimeFields(keyPath);
    const char* kind = list == CatalogueList::Normal ? "normal" : "event";
    return formatC("%s_%04.0f_%04d-%02d-%02d_%02d-%02d-%02d%s", kind, GetEntryNumber(keyPath),
                   t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, infoOf(format).suffix);
}

std::optional<std::string> recordingDamage(const CDriveRecInfo& drive) {
    for (int channel = 0; channel < 3; ++channel)
        for (const CInfoVdxFile& file : drive.channel(channel).files()) {
            const std::string data = file.GetDataPath();
            const long long size = fileSize(data);
            // Each frame whose offset + size runs past the data file's size adds 1 (the bool
            // counts as 1); a negative size is clamped to zero, so any frame with nonzero extent
            // counts.
            int past = 0;
            for (const FRAMEINFOVIDEO& frame : file.frames())
                past += uint64_t(frame.offset) + frame.size > uint64_t(std::max(size, 0LL));
            // Only the first damaged file found (by camera, then file) is reported.
            if (past > 0)
                return formatC("%s is cut short: %d of its %d frames lie past its end (%lld bytes)",
                               fileNameOf(data).c_str(), past, file.frameCount(), size);
        }
    return std::nullopt;
}

BatchExport::BatchExport(HeadlessCard& card, AppContext& app, BatchOptions options)
    : card_(card), app_(app), options_(std::move(options)) {}

std::vector<BatchEntry> BatchExport::allEntries(CatalogueList list) const {
    const CatalogueLists& lists = card_.lists();
    const size_t rows =
        list == CatalogueList::Normal ? lists.normalRows.size() : lists.eventRows.size();
    std::vector<BatchEntry> entries;
    for (size_t row = 0; row < rows; ++row)
        entries.push_back({list, int(row)});
    return entries;
}

std::string BatchExport::entryOutput(const BatchEntry& entry) const {
    const CatalogueLists& lists = card_.lists();
    const size_t rows =
        entry.list == CatalogueList::Normal ? lists.normalRows.size() : lists.eventRows.size();
    // An out-of-range row gives an empty path, which runJob turns into a "no such row" failure.
    if (entry.row < 0 || size_t(entry.row) >= rows) return {};
    return joinPath(options_.outFolder,
                    batchOutputName(entry.list, keyPathOf(entry), options_.format));
}

std::string BatchExport::keyPathOf(const BatchEntry& entry) const {
    const CatalogueLists& lists = card_.lists();
    // Normal rows keep the path one level deeper (.row.path) than event rows.
    if (entry.list == CatalogueList::Normal) return lists.normalRows.at(size_t(entry.row)).row.path;
    return lists.eventRows.at(size_t(entry.row)).path;
}

std::vector<BatchResult> BatchExport::run(const std::vector<BatchEntry>& entries, BatchHost& host) {
    std::vector<BatchResult> results;
    std::error_code error;
    // A failure to create the folder is not reported here; it shows up in the jobs' own results.
    fs::create_directories(options_.outFolder, error);
    // Cancellation is checked only between jobs; a job stopped by a cancel still adds its result,
    // and the entries after it get none.
    for (size_t i = 0; i < entries.size() && !host.cancelRequested(); ++i) {
        const BatchEntry& entry = entries[i];
        host.jobStarted(int(i), int(entries.size()), entryOutput(entry));
        results.push_back(runJob(entry, host));
    }
    return results;
}

BatchResult BatchExport::runJob(const BatchEntry& entry, BatchHost& host) {
    BatchResult result{.entry = entry, .output = entryOutput(entry)};
    if (result.output.empty()) {
        result.reason = "no such row in the " +
                        std::string(entry.list == CatalogueList::Normal ? "normal" : "event") +
                        " list";
        return finish(host, result);
    }
    const std::string name = fileNameOf(result.output);
    std::error_code error;
    // This check comes before the load, so rerunning a batch skips finished entries cheaply and
    // redoes only the missing ones.
    if (fs::exists(result.output, error)) {
        result.state = BatchState::Skipped;
        return finish(host, result);
    }
    // load returns a failure text, or nothing on success.
    if (std::optional<std::string> failure = card_.load(entry.list, entry.row)) {
        result.reason = *failure;
        return finish(host, result);
    }
    // Only drive 0 of the loaded session is checked, which is the same drive that writeEntry
    // exports.
    if (std::optional<std::string> damage = recordingDamage(*card_.session().drives().drive(0))) {
        result.reason = *damage;
        return finish(host, result);
    }
    // Example: an output named "x.mp4" is staged as ".x.mp4.partial" in the output folder; a
    // leftover from an interrupted run is removed first.
    const std::string staging = joinPath(options_.outFolder, "." + name + ".partial");
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    const int code = writeEntry(staging, name, host, result.reason);
    // If the worker finishes but commit fails, the code is still kExportDone, so the state becomes
    // Failed and the reason is the one commit wrote.
    if (code == kExportDone && commit(staging, options_.outFolder, name, result.reason))
        result.state = BatchState::Written;
    else
        result.state = code == kExportCancelled ? BatchState::Cancelled : BatchState::Failed;
    // A written job has already had its staging folder removed by commit.
    if (result.state != BatchState::Written) fs::remove_all(staging, error);
    return finish(host, result);
}

int BatchExport::writeEntry(const std::string& staging, const std::string& name, BatchHost& host,
                            std::string& reason) {
    CDriveRecInfo& drive = *card_.session().drives().drive(0);
    ExportInputs inputs = ExportInputs::ofDrive(drive);
    const TimeCorrection& correction = card_.session().timeCorrection();
    const int64_t startMs = drive.beginMs();
    const std::string path = joinPath(staging, name);
    switch (options_.format) {
        case BatchFormat::Mp4: {
            if (!options_.composer) {
                reason = "no overlay for the MP4 export";
                return kExportFailed;
            }
            // The MP4 end comes from recordingEndMs with the fastest camera's frame rate, while
            // AVI and stills use drive.endMs() directly.
            const int64_t endMs = recordingEndMs(drive.endMs(), inputs.largestFrameRate());
            Mp4ExportWorker worker({.path = path,
                                    .cameraBits = kAllCameras,
                                    .startMs = startMs,
                                    .endMs = endMs,
                                    .sourceFiles = inputs.sourceFiles(kAllCameras, startMs, endMs),
                                    .timeCorrection = correction},
                                   inputs.aviCameras(), inputs.audio(), *options_.composer,
                                   inputs.eventKind());
            const int code = worker.run(host);
            if (code == kExportFailed) reason = worker.error().text();
            return code;
        }
        case BatchFormat::Avi: {
            std::error_code error;
            fs::create_directories(path, error);
            const int64_t endMs = drive.endMs();
            // The base name is the folder name without "-avi": "event_0004_…-avi" gives
            // "event_0004_…".
            AviExportWorker worker(
                {.folder = path,
                 .baseName =
                     name.substr(0, name.size() - std::strlen(infoOf(BatchFormat::Avi).suffix)),
                 .cameraBits = kAllCameras,
                 .startMs = startMs,
                 .endMs = endMs,
                 .sourceFiles = aviSourceFiles(inputs, kAllCameras, startMs, endMs),
                 .timeCorrection = correction},
                inputs.aviCameras(), inputs.audio(), AviExportTexts::fromTable(app_.texts));
            const int code = worker.run(host);
            if (code == kExportFailed) reason = worker.error().text();
            return code;
        }
        case BatchFormat::Stills: {
            std::error_code error;
            fs::create_directories(path, error);
            StillOutcome outcome = convertStillStretch(inputs,
                                                       {.folder = path,
                                                        .startMs = startMs,
                                                        .endMs = drive.endMs(),
                                                        .timeCorrection = correction},
                                                       kAllCameras, host);
            if (outcome.code == kExportFailed)
                reason = StillExportDialogModel::report(outcome, app_.texts, " ");
            return outcome.code;
        }
        default:
            // GPX, CSV and KML have no worker progress and are written by writeText.
            return writeText(path, reason);
    }
}

// The telemetry formats: written whole at once.
int BatchExport::writeText(const std::string& path, std::string& reason) {
    CDriveRecInfo& drive = *card_.session().drives().drive(0);
    std::vector<TelemetryTrack> tracks = tracksOf(card_, drive);
    // The lambda captures this so event names are looked up in the application's texts.
    auto eventName = [this](int kind) { return GetEventTypeName(kind, app_.texts); };
    if (options_.format == BatchFormat::Kml) {
        KmlStyle style = KmlExportDialogModel::initialValues(app_.settings, std::nullopt)
                             .style(kmlIconServer(app_.settings.settingsFile()));
        style.description = telemetryDescriptionOf(tracks);
        KmlExportWorker worker(path, style, KmlTexts::fromTable(app_.texts),
                               {kmlFixesOf(tracks.front())});
        worker.setIconSource(kmlIconSource(app_.programFolder));
        // The KML worker reports to a silent host, so its progress and end do not reach the batch
        // host; jobFinished still does, through finish.
        NullWorkerHost quiet;
        const int code = worker.run(quiet);
        if (code == kExportFailed) reason = worker.error().text();
        return code;
    }
    std::string text;
    if (options_.format == BatchFormat::Gpx) {
        GpxOptions gpx;
        gpx.description = telemetryDescriptionOf(tracks);
        // The GPX track is thinned to one point per second.
        gpx.onePointPerSecond = true;
        gpx.eventName = eventName;
        text = gpxDocument(tracks, gpx);
    } else {
        text = csvTable(tracks, eventName, app_.settings.display);
    }
    // The text goes to the path inside the staging folder, and commit moves it later.
    const FileError error = ReplacingFile::writeWhole(path, text);
    if (!error.empty()) {
        reason = error.text();
        return kExportFailed;
    }
    return kExportDone;
}

}  // namespace dl
