#pragma once
// The values and rules of the log export dialog without its widgets: initial values from
// the viewer settings, which controls are enabled, the checks of Start in their order with
// their messages, and the values stored on Close.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "export/ExportMessages.h"
#include "export/KmlDocument.h"
#include "platform/SystemTime.h"

namespace dl {

class ViewerSettings;

// The colour list: name and (red, green, blue); an item's value is red + 256 × green +
// 65536 × blue.
struct KmlColor {
    const char* name;
    int red, green, blue;
    int value() const { return red + 256 * green + 65536 * blue; }
};
extern const std::array<KmlColor, 16> kKmlColors;
// The first item with the value; item 0 when no item has it.
int kmlColorIndex(int value);

// Settings section "KML", key "IconServer": the address under which "/icon/arrow_r_1.png"
// and "/icon/arrow_r_2.png" are found. When the key is missing (empty) the document refers
// to them relative to itself and the export copies them beside it from kmlIconSource.
inline constexpr const char* kKmlIconServerKey = "IconServer";
std::string kmlIconServer(const std::string& settingsFile);
// The program's own icons.
std::string kmlIconSource(const std::string& programFolder);
// The MIME type of KML documents, to ask the desktop what opens them.
inline constexpr const char* kKmlMimeType = "application/vnd.google-earth.kml+xml";

struct KmlExportValues {
    bool pointer = true;
    int pointerInterval = 10;
    bool route = true;
    int lineWidth = 5;
    int lineOpacity = 100;
    int lineColorIndex = 9;  // red
    bool runGoogleEarth = true;
    std::string folder;
    std::string fileName;                  // without ".kml"
    SpeedUnit speedUnit = SpeedUnit::Kmh;  // of the pointers' descriptions

    KmlStyle style(const std::string& iconServer) const;
};

class KmlExportDialogModel {
  public:
    // "TQ_YYYYMMDD_hhmmss" of a local time in milliseconds: the recorder's clock reading of
    // the first record, as every route and telemetry export names its file.
    static std::string defaultFileName(int64_t firstRecordTimeMs);
    // The same of a recorder clock reading's fields.
    static std::string defaultFileNameOf(const SYSTEMTIME& reading);
    // The saved settings, the log folder and the default name of the first loaded log's
    // first record time (empty without one).
    static KmlExportValues initialValues(const ViewerSettings& settings,
                                         std::optional<int64_t> firstRecordTimeMs);

    static bool intervalEnabled(const KmlExportValues& values) { return values.pointer; }
    static bool lineControlsEnabled(const KmlExportValues& values) { return values.route; }
    static bool startEnabled(const KmlExportValues& values) {
        return values.pointer || values.route;
    }

    // The checks of Start, in order. askOverwrite is asked (with the message to show) only
    // when the file exists; false declines. The probe file written to test creation sits
    // beside the target, so an existing document is untouched until the export completes.
    static StartCheck validateStart(const KmlExportValues& values,
                                    const std::function<bool(const TextRef&)>& askOverwrite);

    // Close: stores the values into section "KML" of the settings file and into settings;
    // the interval, width and opacity only when their box is checked and they are in range.
    static void storeOnClose(const KmlExportValues& values, ViewerSettings& settings);

    // The dialog's title; the caption of its message boxes (the same key, another default);
    // the message of a worker's end code.
    static TextRef dialogTitle();
    static TextRef messageCaption();
    static TextRef completionMessage(int code);
    // Shown instead of opening the document when "Run Google Earth" is ticked but no program
    // on the desktop opens KML files.
    static TextRef noViewerMessage();
};

}  // namespace dl
