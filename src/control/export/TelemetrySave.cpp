#include "control/export/TelemetrySave.h"

#include "catalogue/EntryInfo.h"
#include "export/CsvTable.h"
#include "export/GpxDocument.h"
#include "export/KmlExportDialogModel.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"
#include "export/loaded/LoadedTelemetry.h"
#include "platform/FileSearch.h"

namespace dl {

namespace {

MessageText captionOf(TelemetryFormat format) {
    return format == TelemetryFormat::Gpx ? MessageText{"GUI", "ConvertGpx", "Convert to GPX"}
                                          : MessageText{"GUI", "ConvertCsv", "Convert to CSV"};
}

std::vector<TelemetryTrack> tracksOf(const ExportSubject& subject) {
    if (subject.hasDrive()) return {telemetryOfDrive(*subject.drive, subject.timeCorrection)};
    return telemetryOfLogs(subject.logs, subject.timeCorrection.wanted);
}

}  // namespace

bool runSaveTelemetryCommand(QWidget* parent, AppContext& app, const ExportSubject& subject,
                             TelemetryFormat format, DialogPrompts prompts) {
    prompts = prompts.withDefaults(parent);
    const std::string caption = captionOf(format).in(app.texts);
    std::vector<TelemetryTrack> tracks = tracksOf(subject);
    if (tracks.empty() || tracks.front().rows.empty()) {
        prompts.showMessage(caption, app.texts.text("Message", "NoLogLoaded", "No Log is loaded"));
        return false;
    }
    const char* extension = format == TelemetryFormat::Gpx ? ".gpx" : ".csv";
    std::string name =
        KmlExportDialogModel::defaultFileName(tracks.front().rows.front().utcMs) + extension;
    std::optional<std::string> path =
        prompts.chooseSaveFile(caption, joinPath(app.settings.logFolder, name));
    if (!path) return false;
    auto eventName = [&app](int kind) { return GetEventTypeName(kind, app.texts); };
    std::string text;
    if (format == TelemetryFormat::Gpx) {
        GpxOptions options;
        options.description = telemetryDescriptionOf(tracks);
        options.onePointPerSecond = subject.hasDrive();
        options.eventName = eventName;
        text = gpxDocument(tracks, options);
    } else {
        text = csvTable(tracks, eventName);
    }
    FileError error = ReplacingFile::writeWhole(*path, text);
    if (!error.empty()) {
        prompts.showMessage(
            caption,
            messageWithError(app.texts.text("Message", "SaveFileFail", "Save Error"), error));
        return false;
    }
    app.settings.setLogFolder(parentFolderOf(*path));
    prompts.showMessage(caption, app.texts.text("Message", "SaveFileOK", "Saved:") + "\n" + *path);
    return true;
}

}  // namespace dl
