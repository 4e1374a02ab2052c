#pragma once
// The rules of the still export dialog without its widgets: the rate list, the checks of
// Save in their order, and the messages.

#include <string>
#include <vector>

#include "export/ExportMessages.h"

namespace dl {

class LanguageTable;

// How a still operation ended: its end code, the stills written, and the file that could
// not be written with the reason.
struct StillOutcome {
    int code = kExportDone;
    int written = 0;
    FileError error;

    // Done, and at least one still written.
    bool saved() const { return code == kExportDone && written > 0; }
};

struct StillExportValues {
    std::string folder;
    int cameraBits = 0;  // 1 front, 2 interior, 4 rear
    int durationSec = 0;
    bool printing = false;
};

class StillExportDialogModel {
  public:
    // Rates 1 to V, V the largest channel frame rate rounded, limited to 1..30.
    static std::vector<int> rateItems(float largestChannelRate);

    // Duration, cameras, then (unless printing, which hands over without a folder) the
    // folder. The caption of a refusal is messageCaption(printing).
    static StartCheck validateSave(const StillExportValues& values);

    static TextRef messageCaption(bool printing);
    // The report of the still operation: "Save Jpeg OK" or "Save Jpeg Error".
    static TextRef resultMessage(bool saved);
    // The whole report: "Save Jpeg OK"; "Save Jpeg Error" with the file, the reason and how
    // many whole stills were kept before it; or, when nothing was written, that no chosen
    // camera has a picture in the chosen time. Lines joined by separator.
    static std::string report(const StillOutcome& outcome, const LanguageTable& texts,
                              const char* separator = "\n");
};

}  // namespace dl
