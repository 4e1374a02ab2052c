/*
 * Decides, from a snapshot of what is loaded, whether a guarded command may start, and with which
 * caption and message it stops. checkCommand picks the rule for each command; the two picture
 * exports share checkPictureExport, whose rule depends on the loaded kind. Every refusal is built
 * by refuse, so its caption is always the refused command's own. A default GuardOutcome means
 * Allowed with empty texts, and DeviceSetting is never refused: without an open card it asks for
 * one instead.
 */
#include "gui/CommandGuards.h"

namespace dl {

namespace {

// Refusal messages shared by several commands; refuse pairs each one with the caption of the
// command that was stopped.
const TextRef kNoPreview{"Message", "NoPreviewImg", "No Preview image"};
const TextRef kNoMemo{"Message", "NoSelectedMemo", "No Memo is selected"};
const TextRef kNoEvent{"Message", "NoEventLoaded", "No Event is loaded"};
const TextRef kNoLog{"Message", "NoLoadedLog", "No Log is loaded."};

// The caption is looked up here rather than passed in, so a refusal can never show another
// command's name.
GuardOutcome refuse(GuardedCommand command, const TextRef& message) {
    return {GuardResult::Refused, commandCaption(command), message};
}

// Save JPEG and Save AVI: a preview beside logs, a selected memo or a loaded drive.
GuardOutcome checkPictureExport(GuardedCommand command, const LoadState& s) {
    if (s.kind == LoadedKind::Log) {
        return s.previewShown ? GuardOutcome{} : refuse(command, kNoPreview);
    }
    if (s.kind == LoadedKind::Memo) {
        return s.memoSelected ? GuardOutcome{} : refuse(command, kNoMemo);
    }
    // Any other kind, None included, needs a drive: kind None with drivesLoaded false is refused
    // with the No Event message.
    return s.drivesLoaded ? GuardOutcome{} : refuse(command, kNoEvent);
}

}  // namespace

TextRef commandCaption(GuardedCommand command) {
    switch (command) {
        case GuardedCommand::SaveJpeg:
            return {"GUI", "SaveJpeg", "Save images as Jpeg"};
        case GuardedCommand::SaveAvi:
            return {"GUI", "SaveAVI", "Save as AVI"};
        case GuardedCommand::Print:
            return {"GUI", "PrintImage", "Print Images"};
        case GuardedCommand::Backup:
            return {"GUI", "Backup", "Backup"};
        case GuardedCommand::ConvertKml:
            return {"ToolTip", "GoogleEarth", "Convert to KML"};
        case GuardedCommand::DeviceSetting:
            return {"GUI", "Setting", "Setting"};
        case GuardedCommand::ConvertGpx:
            return {"GUI", "ConvertGpx", "Convert to GPX"};
        case GuardedCommand::ConvertCsv:
            return {"GUI", "ConvertCsv", "Convert to CSV"};
        case GuardedCommand::EvidencePack:
            return {"GUI", "EvidencePack", "Evidence Pack"};
    }
    // Reached only for a value outside the enumerators; it gives an empty caption.
    return {};
}

GuardOutcome checkCommand(GuardedCommand command, const LoadState& s) {
    switch (command) {
        case GuardedCommand::SaveJpeg:
        case GuardedCommand::SaveAvi:
            return checkPictureExport(command, s);
        case GuardedCommand::Print: {
            // Memos or logs are enough on their own, whatever the other flags say; for any other
            // kind a drive must be loaded.
            bool memosOrLogs = s.kind == LoadedKind::Memo || s.kind == LoadedKind::Log;
            if (!memosOrLogs && !s.drivesLoaded) return refuse(command, kNoEvent);
            return {};
        }
        case GuardedCommand::Backup:
        case GuardedCommand::EvidencePack:
            return s.drivesLoaded ? GuardOutcome{} : refuse(command, kNoEvent);
        case GuardedCommand::ConvertKml:
            // Both conditions are needed: logs must be the loaded kind and must hold records, so
            // logs kept in the background while drives are shown are still refused.
            return s.kind == LoadedKind::Log && s.logsLoaded ? GuardOutcome{}
                                                             : refuse(command, kNoLog);
        case GuardedCommand::DeviceSetting:
            // Carries no message: the caller chooses the card folder and checks again rather than
            // showing a refusal.
            if (!s.cardOpen) return {GuardResult::NeedsCard, commandCaption(command), {}};
            return {};
        case GuardedCommand::ConvertGpx:
        case GuardedCommand::ConvertCsv:
            // The loaded logs, or the frames of the current recording.
            if (s.kind == LoadedKind::Log)
                return s.logsLoaded ? GuardOutcome{} : refuse(command, kNoLog);
            return s.drivesLoaded ? GuardOutcome{} : refuse(command, kNoEvent);
    }
    // Only a value outside the enumerators gets here, and it is allowed.
    return {};
}

}  // namespace dl
