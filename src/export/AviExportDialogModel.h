#pragma once
// The rules of the AVI export dialog without its widgets: the default base name, the
// rate and quality lists, the checks of Start in their order, and the messages.

#include <optional>
#include <string>
#include <vector>

#include "export/ExportMessages.h"
#include "platform/SystemTime.h"

namespace dl {

struct AviExportValues {
    std::string folder;
    std::string baseName;
    int cameraBits = 0;  // 1 front, 2 interior, 4 rear
    int durationSec = 0;
};

class AviExportDialogModel {
  public:
    static constexpr int kInitialQualityItem = 6;  // 70 %

    // "YYYYMMDD_hhmmss" of the From time.
    static std::string defaultBaseName(const SYSTEMTIME& from);
    // The default base name of an export that hides position and time.
    static constexpr const char* kTimelessBaseName = "recording";
    // Rates 1 to the smaller of 30 and the largest channel frame rate (rounded).
    static std::vector<int> rateItems(float largestChannelRate);
    // "10 %" to "100 %"; the quality of item i is i × 10 + 10.
    static std::vector<std::string> qualityItems();
    static int qualityOfItem(int item) { return item * 10 + 10; }

    static StartCheck validateStart(const AviExportValues& values);
    // The warning shown (the export still starts) on a display of fewer than 24 bits.
    static std::optional<TextRef> displayWarning(int bitsPerPixel);

    static TextRef messageCaption() { return {"GUI", "SaveAVI", "Save as AVI"}; }
    static TextRef completionMessage(int code);
    // The same for the dialog's MP4 format: "MP4 OK", "MP4 Cancel", "MP4 Error".
    static TextRef mp4CompletionMessage(int code);
};

}  // namespace dl
