#pragma once
// The telemetry of loaded content for the GPX and CSV exports: each loaded log, or the
// frames of a drive's key camera.

#include <vector>

#include "export/Telemetry.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

// correction and zone: the viewer session's for the drive; gpsCorrected: each log corrected
// by its own clock error. cardRoot: the card whose event recordings name the rows' events
// (empty: none are named).
TelemetryTrack telemetryOfDrive(CDriveRecInfo& drive, const TimeCorrection& correction,
                                const RecorderZone& zone, const std::string& cardRoot);
std::vector<TelemetryTrack> telemetryOfLogs(const std::vector<const CInfoLogFile*>& logs,
                                            bool gpsCorrected, const std::string& cardRoot);

}  // namespace dl
