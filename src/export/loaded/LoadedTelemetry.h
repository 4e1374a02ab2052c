#pragma once
// The telemetry of loaded content for the GPX and CSV exports: each loaded log, or the
// frames of a drive's key camera.

#include <vector>

#include "export/Telemetry.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

TelemetryTrack telemetryOfDrive(CDriveRecInfo& drive);
std::vector<TelemetryTrack> telemetryOfLogs(const std::vector<const CInfoLogFile*>& logs);

}  // namespace dl
