/*
 * Holds the data and rules of the export dialog. kKmlColors maps list positions to packed colour
 * values for the settings and for KmlStyle. initialValues reads ViewerSettings, and validateStart
 * runs the Start checks and returns the first refusal. storeOnClose writes the values back both to
 * settings and to the "KML" section of the settings file. Texts come back as TextRef (section,
 * key, default) for the caller's language table. Each place that turns a colour index into a value
 * reduces it modulo the list size.
 */
#include "export/KmlExportDialogModel.h"

#include <cstdio>

#include "app/ViewerSettings.h"
#include "export/ReplacingFile.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/SystemTime.h"

namespace dl {

// Item 9, red, has the value 255, which matches both the dialog's default lineColorIndex and
// KmlStyle's default lineColor.
const std::array<KmlColor, 16> kKmlColors = {{
    {"black", 0, 0, 0},
    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},
    {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},
    {"purple", 128, 0, 128},
    {"teal", 0, 128, 128},
    {"silver", 192, 192, 192},
    {"grey", 128, 128, 128},
    {"red", 255, 0, 0},
    {"lime", 0, 255, 0},
    {"yellow", 255, 255, 0},
    {"blue", 0, 0, 255},
    {"fuchsia", 255, 0, 255},
    {"aqua", 0, 255, 255},
    {"white", 255, 255, 255},
}};

// A stored value that is not in the list, such as a hand-edited 1, selects item 0, black.
int kmlColorIndex(int value) {
    for (size_t i = 0; i < kKmlColors.size(); ++i)
        if (kKmlColors[i].value() == value) return int(i);
    return 0;
}

// A missing key reads as empty, which makes the document refer to its icons relative to itself.
std::string kmlIconServer(const std::string& settingsFile) {
    return ProfileFile::readString(settingsFile, "KML", kKmlIconServerKey, "");
}

std::string kmlIconSource(const std::string& programFolder) {
    return joinPath(programFolder, kKmlIconFolder);
}

namespace {

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Text that is all whitespace becomes empty, which validateStart then refuses as a missing file
// name.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The description is left empty here; the caller fills it in.
KmlStyle KmlExportValues::style(const std::string& iconServer) const {
    return {.pointer = pointer,
            .pointerIntervalSec = pointerInterval,
            .route = route,
            .lineWidth = lineWidth,
            .lineOpacity = lineOpacity,
            .lineColor = kKmlColors[size_t(lineColorIndex) % kKmlColors.size()].value(),
            .iconServer = iconServer,
            .description = {},
            .speedUnit = speedUnit};
}

// If the conversion fails, the zeroed fields give "TQ_00000000_000000".
std::string KmlExportDialogModel::defaultFileName(int64_t firstRecordTimeMs) {
    return defaultFileNameOf(
        systemTimeFromLocalSeconds(firstRecordTimeMs / 1000).value_or(SYSTEMTIME{}));
}

std::string KmlExportDialogModel::defaultFileNameOf(const SYSTEMTIME& local) {
    char name[64];
    std::snprintf(name, sizeof name, "TQ_%.4d%.2d%.2d_%.2d%.2d%.2d", local.wYear, local.wMonth,
                  local.wDay, local.wHour, local.wMinute, local.wSecond);
    return name;
}

// Without a first record time the file name stays empty, so Start refuses until the user types
// one.
KmlExportValues KmlExportDialogModel::initialValues(const ViewerSettings& settings,
                                                    std::optional<int64_t> firstRecordTimeMs) {
    KmlExportValues values;
    values.pointer = settings.kmlPointer != 0;
    values.pointerInterval = settings.kmlPointerInterval;
    values.route = settings.kmlRoute != 0;
    values.lineWidth = settings.kmlLineWidth;
    values.lineOpacity = settings.kmlLineOpacity;
    values.lineColorIndex = kmlColorIndex(settings.kmlLineColor);
    values.runGoogleEarth = settings.kmlRunViewer != 0;
    values.folder = settings.logFolder;
    values.speedUnit = settings.display.speedUnit;
    if (firstRecordTimeMs) values.fileName = defaultFileName(*firstRecordTimeMs);
    return values;
}

StartCheck KmlExportDialogModel::validateStart(
    const KmlExportValues& values, const std::function<bool(const TextRef&)>& askOverwrite) {
    // The ranges are checked only for boxes that are ticked, so an out-of-range width with the
    // route off does not block Start.
    bool badPointer = values.pointer && !inRange(values.pointerInterval, 1, 30);
    bool badRoute =
        values.route && (!inRange(values.lineWidth, 1, 10) || !inRange(values.lineOpacity, 0, 255));
    if (badPointer || badRoute) return StartCheck::refuse("InvalidInputdata", "Invalid value.");
    if (!folderExists(values.folder))
        return StartCheck::refuse("FolderNotExist",
                                  "Folder does not exist, Please select folder again.");
    if (!folderWritable(values.folder, "test.dat")) {
        StartCheck refused =
            StartCheck::refuse("FolderNotAuthority", "You don't have access to this folder.");
        refused.detail = FileError::fromErrno(values.folder);
        return refused;
    }
    std::string name = trimmed(values.fileName);
    if (name.empty()) return StartCheck::refuse("EnterFileName", "Please enter the file name.");
    // ".kml" is always appended to the trimmed name, so a name typed as "x.kml" gives "x.kml.kml".
    std::string path = joinPath(values.folder, name + ".kml");
    if (isFolder(path)) return StartCheck::refuse("SaveLogFileFail", "Save log file Fail.");
    // A size of 0 or more means a file exists at the path.
    if (fileSize(path) >= 0) {
        TextRef question{"Message", "SameFileOverwrite", "Same file exists, Overwrite this file ?"};
        // Declining, or having no callback to ask, returns kDeclined with no message and no path.
        if (!askOverwrite || !askOverwrite(question)) return {StartCheck::kDeclined, {}, {}, {}};
    }
    // Opening and then abandoning the file shows that the target can be created, and keeps
    // nothing.
    ReplacingFile probe(path);
    if (!probe.open()) {
        StartCheck refused = StartCheck::refuse("SaveLogFileFail", "Save log file Fail.");
        refused.detail = probe.error();
        return refused;
    }
    probe.abandon();
    // Only this result carries the path that the export should write to.
    return {StartCheck::kGo, {}, path, {}};
}

// Each store sets the in-memory field and the file entry together. A value that is skipped keeps
// its earlier setting in both places, while the colour is always stored.
void KmlExportDialogModel::storeOnClose(const KmlExportValues& values, ViewerSettings& settings) {
    auto store = [&settings](const char* key, int value, int& field) {
        field = value;
        settings.writeInt("KML", key, value);
    };
    store("Pointer", values.pointer ? 1 : 0, settings.kmlPointer);
    if (values.pointer && inRange(values.pointerInterval, 1, 30))
        store("PointerInterval", values.pointerInterval, settings.kmlPointerInterval);
    store("Route", values.route ? 1 : 0, settings.kmlRoute);
    if (values.route && inRange(values.lineWidth, 1, 10))
        store("LineWidth", values.lineWidth, settings.kmlLineWidth);
    if (values.route && inRange(values.lineOpacity, 0, 255))
        store("LineOpacity", values.lineOpacity, settings.kmlLineOpacity);
    store("RunGoogleEarth", values.runGoogleEarth ? 1 : 0, settings.kmlRunViewer);
    store("LineColor", kKmlColors[size_t(values.lineColorIndex) % kKmlColors.size()].value(),
          settings.kmlLineColor);
}

// The title and the caption share the key "SaveLogFile" but have different defaults, so one table
// entry overrides both.
TextRef KmlExportDialogModel::dialogTitle() {
    return {"GUI", "SaveLogFile", "Save to NMEA-0183 File"};
}

TextRef KmlExportDialogModel::messageCaption() {
    return {"GUI", "SaveLogFile", "Save to NMEA Log File"};
}

TextRef KmlExportDialogModel::noViewerMessage() {
    return {"Message", "NoKmlViewer",
            "No program on this computer opens KML files; the document was saved here:"};
}

// Every code other than cancelled or done, kExportFailed included, maps to the failure text.
TextRef KmlExportDialogModel::completionMessage(int code) {
    switch (code) {
        case kExportCancelled:
            return {"Message", "SaveLogFileCancel", "Save log file Cancel."};
        case kExportDone:
            return {"Message", "SaveLogFileOK", "Save log file OK."};
        default:
            return {"Message", "SaveLogFileFail", "Save log file Fail."};
    }
}

}  // namespace dl
