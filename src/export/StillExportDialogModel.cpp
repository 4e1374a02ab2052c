/*
 * Holds the still export dialog's rules apart from its widgets: the rate list (taken from the AVI
 * dialog), the checks run when Save is pressed, and the text reported after the operation.
 * validateSave returns the first refusal it meets, or kGo with the chosen folder. report builds
 * the final message from a StillOutcome, one line per part.
 */
#include "export/StillExportDialogModel.h"

#include "app/LanguageTable.h"
#include "export/AviExportDialogModel.h"
#include "platform/FileSearch.h"

namespace dl {

std::vector<int> StillExportDialogModel::rateItems(float largestChannelRate) {
    return AviExportDialogModel::rateItems(largestChannelRate);
}

StartCheck StillExportDialogModel::validateSave(const StillExportValues& values) {
    // A stretch of zero length or less is refused first. The message depends on printing so that
    // it matches the caption.
    if (values.durationSec <= 0)
        return values.printing ? StartCheck::refuse("PrintError", "Print Error.")
                               : StartCheck::refuse("SaveJpegError", "Save Jpeg Error.");
    // Only the three camera bits count; other bits alone do not select a camera.
    if ((values.cameraBits & 7) == 0)
        return StartCheck::refuse("NoSelCamera", "No selected camera.");
    if (!values.printing && !folderExists(values.folder))
        return StartCheck::refuse("FolderNotExist",
                                  "Folder does not exist, Please select folder again.");
    // The folder goes with kGo even when printing, though printing never checked it.
    return {StartCheck::kGo, {}, values.folder, {}};
}

TextRef StillExportDialogModel::messageCaption(bool printing) {
    return printing ? TextRef{"GUI", "Print", "Print"}
                    : TextRef{"GUI", "SaveJpeg", "Save images as Jpeg"};
}

TextRef StillExportDialogModel::resultMessage(bool saved) {
    return saved ? TextRef{"Message", "SaveJpegOK", "Save Jpeg OK"}
                 : TextRef{"Message", "SaveJpegError", "Save Jpeg Error"};
}

std::string StillExportDialogModel::report(const StillOutcome& outcome, const LanguageTable& texts,
                                           const char* separator) {
    if (outcome.saved()) return resultMessage(true).in(texts);
    std::string text = resultMessage(false).in(texts);
    // Done with nothing written means no frame was found, not that a write failed; no file or
    // reason is added.
    if (outcome.code == kExportDone)
        return text + separator +
               texts.text("Message", "NoImageSaved",
                          "No picture was saved: the chosen cameras have no frame in the chosen "
                          "time.");
    text = messageWithError(text, outcome.error, separator);
    // The count of kept stills is added only when some were written before the failure or cancel.
    if (outcome.written > 0)
        text += separator + texts.text("Message", "WholeStillsKept", "Complete stills kept:") +
                " " + std::to_string(outcome.written);
    return text;
}

}  // namespace dl
