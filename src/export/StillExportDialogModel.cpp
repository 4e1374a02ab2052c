#include "export/StillExportDialogModel.h"

#include "export/AviExportDialogModel.h"
#include "platform/FileSearch.h"

namespace dl {

std::vector<int> StillExportDialogModel::rateItems(float largestChannelRate) {
    return AviExportDialogModel::rateItems(largestChannelRate);
}

StartCheck StillExportDialogModel::validateSave(const StillExportValues& values) {
    if (values.durationSec <= 0)
        return values.printing ? StartCheck::refuse("PrintError", "Print Error.")
                               : StartCheck::refuse("SaveJpegError", "Save Jpeg Error.");
    if ((values.cameraBits & 7) == 0)
        return StartCheck::refuse("NoSelCamera", "No selected camera.");
    if (!values.printing && !folderExists(values.folder))
        return StartCheck::refuse("FolderNotExist",
                                  "Folder does not exist, Please select folder again.");
    return {StartCheck::kGo, {}, values.folder};
}

MessageText StillExportDialogModel::messageCaption(bool printing) {
    return printing ? MessageText{"GUI", "Print", "Print"}
                    : MessageText{"GUI", "SaveJpeg", "Save images as Jpeg"};
}

MessageText StillExportDialogModel::resultMessage(bool saved) {
    return saved ? MessageText{"Message", "SaveJpegOK", "Save Jpeg OK"}
                 : MessageText{"Message", "SaveJpegError", "Save Jpeg Error"};
}

}  // namespace dl
