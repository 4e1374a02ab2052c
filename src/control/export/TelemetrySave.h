#pragma once
// "Convert to GPX" and "Convert to CSV": the loaded logs' (or the current recording's)
// route and telemetry, written where the user chooses, with a message that says where or,
// on failure, which file and why.

#include <QWidget>

#include "app/AppContext.h"
#include "control/export/DialogPrompts.h"
#include "control/export/ExportSubject.h"

namespace dl {

enum class TelemetryFormat { Gpx, Csv };

// True when a file was written.
bool runSaveTelemetryCommand(QWidget* parent, AppContext& app, const ExportSubject& subject,
                             TelemetryFormat format, DialogPrompts prompts = {});

}  // namespace dl
