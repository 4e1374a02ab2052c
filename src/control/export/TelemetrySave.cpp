/*
 * Carries out the GPX and CSV save commands: gathers telemetry tracks from the drive or the logs,
 * asks for a file named after the first row's recorder time, writes the whole text through
 * ReplacingFile and tells the outcome. The log folder setting changes only after a successful
 * write, so a cancelled or failed save leaves the next picker where it was.
 */
#include "control/export/TelemetrySave.h"

#include "catalogue/EntryInfo.h"
#include "export/CsvTable.h"
#include "export/GpxDocument.h"
#include "export/KmlExportDialogModel.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"
#include "export/loaded/LoadedTelemetry.h"
#include "platform/FileSearch.h"
#include "platform/SystemTime.h"

namespace dl {

namespace {

TextRef captionOf(TelemetryFormat format) {
    return format == TelemetryFormat::Gpx ? TextRef{"GUI", "ConvertGpx", "Convert to GPX"}
                                          : TextRef{"GUI", "ConvertCsv", "Convert to CSV"};
}

// A drive gives a single track built with the session's correction, recorder zone and card root;
// the logs' tracks get only the correction's wanted flag.
std::vector<TelemetryTrack> tracksOf(const ExportSubject& subject) {
    if (subject.hasDrive())
        return {telemetryOfDrive(*subject.drive, subject.timeCorrection, subject.recorderZone,
                                 subject.cardRoot)};
    return telemetryOfLogs(subject.logs, subject.timeCorrection.wanted, subject.cardRoot);
}

}  // namespace

bool runSaveTelemetryCommand(AppContext& app, Prompts& prompts, const ExportSubject& subject,
                             TelemetryFormat format) {
    const TextRef caption = captionOf(format);
    std::vector<TelemetryTrack> tracks = tracksOf(subject);
    // With no tracks, or a first track without rows, the warning is shown and nothing is asked or
    // written.
    if (tracks.empty() || tracks.front().rows.empty()) {
        prompts.tell(Tone::Warning, caption, TextRef{"Message", "NoLogLoaded", "No Log is loaded"});
        return false;
    }
    const char* extension = format == TelemetryFormat::Gpx ? ".gpx" : ".csv";
    // Named by the recorder's clock reading of the first row, as the KML export names its file.
    const int64_t firstMs = tracks.front().rows.front().recorderMs;
    // Integer division drops the milliseconds (recorderMs 1500 gives second 1); a time that cannot
    // convert falls back to a default SYSTEMTIME, so a name is always produced.
    std::string name = KmlExportDialogModel::defaultFileNameOf(
                           systemTimeFromUtcSeconds(firstMs / 1000).value_or(SYSTEMTIME{})) +
                       extension;
    const bool gpx = format == TelemetryFormat::Gpx;
    // The picker starts in the remembered log folder with the default name already filled in.
    std::optional<std::string> path =
        prompts.chooseFile(FileChoice::Save, caption, joinPath(app.settings.logFolder, name),
                           gpx ? "GPX (*.gpx)" : "CSV (*.csv)");
    // No path means the user cancelled; nothing is written and no message is shown.
    if (!path) return false;
    auto eventName = [&app](int kind) { return GetEventTypeName(kind, app.texts); };
    std::string text;
    if (format == TelemetryFormat::Gpx) {
        GpxOptions options;
        options.description = telemetryDescriptionOf(tracks);
        // One point per second is asked for only when a drive is the source.
        options.onePointPerSecond = subject.hasDrive();
        options.eventName = eventName;
        text = gpxDocument(tracks, options);
    } else {
        text = csvTable(tracks, eventName, app.settings.display);
    }
    // An empty error means the whole text was written.
    FileError error = ReplacingFile::writeWhole(*path, text);
    if (!error.empty()) {
        prompts.tell(
            Tone::Error, caption,
            PromptText::formatted(
                "SaveFileFail",
                messageWithError(app.texts.text("Message", "SaveFileFail", "Save Error"), error)));
        return false;
    }
    // The chosen file's folder becomes the starting folder of the next save.
    app.settings.setLogFolder(parentFolderOf(*path));
    std::string saved = app.texts.text("Message", "SaveFileOK", "Saved:") + "\n" + *path;
    // Each zone note from the tracks is added on a line of its own under the saved path.
    for (const std::string& note : zoneNotesOf(tracks))
        saved += "\n" + note;
    prompts.tell(Tone::Information, caption, PromptText::formatted("SaveFileOK", saved));
    // Besides the message box, a line naming the format and path goes to the report.
    prompts.report(savedLine(app.texts, gpx ? "GPX" : "CSV", *path));
    return true;
}

}  // namespace dl
