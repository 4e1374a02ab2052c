#pragma once
// The telemetry of loaded content for the GPX and CSV exports: each loaded log, or the
// frames of a drive's key camera.

#include <vector>

#include "export/Telemetry.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

// correction: the viewer session's for the drive; gpsCorrected: each log corrected by its own
// clock error.
TelemetryTrack telemetryOfDrive(CDriveRecInfo& drive, const TimeCorrection& correction = {});
std::vector<TelemetryTrack> telemetryOfLogs(const std::vector<const CInfoLogFile*>& logs,
                                            bool gpsCorrected = false);

}  // namespace dl
