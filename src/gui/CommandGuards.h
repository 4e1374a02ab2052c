#pragma once
// What every export and device command checks before it starts its own work, and the
// message it stops with. Plain C++: the main window only shows the outcome.

#include <string>

#include "app/AppContext.h"
#include "app/LanguageTable.h"
#include "app/TextRef.h"

namespace dl {

enum class GuardedCommand {
    SaveJpeg,
    SaveAvi,
    Print,
    Backup,
    ConvertKml,
    DeviceSetting,
    ConvertGpx,
    ConvertCsv,
    EvidencePack
};

// What the command guards look at.
struct LoadState {
    LoadedKind kind = LoadedKind::None;
    bool drivesLoaded = false;  // at least one event or normal drive
    bool logsLoaded = false;    // at least one log with records
    bool previewShown = false;  // a preview picture is shown beside a log
    bool memoSelected = false;  // a memo is selected in the loaded list
    bool cardOpen = false;
    int vendorKind = 1;
};

enum class GuardResult {
    Allowed,
    Refused,    // show the message under the caption and stop
    NeedsCard,  // choose the card folder first, then check again
};

struct GuardOutcome {
    GuardResult result = GuardResult::Allowed;
    TextRef caption;
    TextRef message;
};

// The caption of a guarded command.
TextRef commandCaption(GuardedCommand command);
GuardOutcome checkCommand(GuardedCommand command, const LoadState& state);

}  // namespace dl
