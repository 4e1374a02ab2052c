#include "export/loaded/LoadedTelemetry.h"

#include "platform/FileSearch.h"

namespace dl {

TelemetryTrack telemetryOfDrive(CDriveRecInfo& drive, const TimeCorrection& correction) {
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    std::vector<const CInfoVdxFile*> files;
    for (int file = 0; file < key.fileCount(); ++file)
        files.push_back(&key.file(file));
    return telemetryOfFrames(fileNameOf(drive.chosenPath()), files, correction);
}

std::vector<TelemetryTrack> telemetryOfLogs(const std::vector<const CInfoLogFile*>& logs,
                                            bool gpsCorrected) {
    std::vector<TelemetryTrack> tracks;
    for (const CInfoLogFile* log : logs)
        if (log) tracks.push_back(telemetryOfLog(*log, gpsCorrected));
    return tracks;
}

}  // namespace dl
