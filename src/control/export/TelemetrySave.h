#pragma once
// "Convert to GPX" and "Convert to CSV": the loaded logs' (or the current recording's)
// route and telemetry, written where the user chooses, with a message that says where or,
// on failure, which file and why.

#include <QWidget>

#include "app/AppContext.h"
#include "app/Prompts.h"
#include "control/export/ExportSubject.h"

namespace dl {

enum class TelemetryFormat { Gpx, Csv };

// Asks for the file and writes the telemetry there; true when a file was written.
bool runSaveTelemetryCommand(AppContext& app, Prompts& prompts, const ExportSubject& subject,
                             TelemetryFormat format);

}  // namespace dl
