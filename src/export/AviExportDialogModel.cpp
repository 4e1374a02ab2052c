/*
 * Static helpers that turn the export dialog's inputs into its defaults, list items, checks and
 * texts. They build a timestamp base name, the rate and quality choices, the ordered refusals of
 * Start, and the completion texts chosen by result code.
 */
#include "export/AviExportDialogModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/FileSearch.h"

namespace dl {

std::string AviExportDialogModel::defaultBaseName(const SYSTEMTIME& from) {
    char name[40];
    std::snprintf(name, sizeof name, "%d%.2d%.2d_%.2d%.2d%.2d", from.wYear, from.wMonth, from.wDay,
                  from.wHour, from.wMinute, from.wSecond);
    return name;
}

std::vector<int> AviExportDialogModel::rateItems(float largestChannelRate) {
    // Rounds, then clamps. A largest rate of 29.97 gives 30 items, 0.2 rounds to 0 and is raised
    // to one item, and 60 is held to 30.
    int top = std::clamp(int(std::lround(largestChannelRate)), 1, 30);
    std::vector<int> items;
    for (int rate = 1; rate <= top; ++rate)
        items.push_back(rate);
    return items;
}

std::vector<std::string> AviExportDialogModel::qualityItems() {
    std::vector<std::string> items;
    for (int quality = 10; quality <= 100; quality += 10)
        items.push_back(std::to_string(quality) + " %");
    return items;
}

StartCheck AviExportDialogModel::validateStart(const AviExportValues& values) {
    // The checks run in a fixed order and the first failing one is returned. So an empty name, or
    // one of only spaces and tabs, is reported even when no camera is chosen either.
    if (values.baseName.find_first_not_of(" \t") == std::string::npos)
        return StartCheck::refuse("EnterFileName", "Please enter the file name.");
    // Only the three low bits count, so a value of 8 alone is refused as no camera.
    if ((values.cameraBits & 7) == 0)
        return StartCheck::refuse("NoSelCamera", "No selected camera.");
    if (values.durationSec <= 0) return StartCheck::refuse("AVIError", "AVI Error.");
    if (!folderExists(values.folder))
        return StartCheck::refuse("FolderNotExist",
                                  "Folder does not exist, Please select folder again.");
    // A passing check carries the folder along with the go.
    return {StartCheck::kGo, {}, values.folder, {}};
}

std::optional<TextRef> AviExportDialogModel::displayWarning(int bitsPerPixel) {
    if (bitsPerPixel >= 24) return std::nullopt;
    return TextRef{"Message", "NoTrueColorOSDWarn",
                   "Display is not true color, OSD won't be displayed."};
}

TextRef AviExportDialogModel::completionMessage(int code) {
    switch (code) {
        case kExportCancelled:
            return {"Message", "AVICancel", "AVI Cancel"};
        case kExportDone:
            return {"Message", "AVIOK", "AVI OK"};
        // Any other code, including an unknown one, reads as an error.
        default:
            return {"Message", "AVIError", "AVI Error"};
    }
}

TextRef AviExportDialogModel::mp4CompletionMessage(int code) {
    switch (code) {
        case kExportCancelled:
            return {"Message", "MP4Cancel", "MP4 Cancel"};
        case kExportDone:
            return {"Message", "MP4OK", "MP4 OK"};
        default:
            return {"Message", "MP4Error", "MP4 Error"};
    }
}

}  // namespace dl
