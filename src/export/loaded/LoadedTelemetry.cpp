/*
 * Turns loaded content into telemetry tracks: a drive's key channel files go to telemetryOfFrames
 * under the chosen path's file name, and each log goes to telemetryOfLog.
 */
#include "export/loaded/LoadedTelemetry.h"

#include "platform/FileSearch.h"

namespace dl {

TelemetryTrack telemetryOfDrive(CDriveRecInfo& drive, const TimeCorrection& correction,
                                const RecorderZone& zone, const std::string& cardRoot) {
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    std::vector<const CInfoVdxFile*> files;
    for (int file = 0; file < key.fileCount(); ++file)
        files.push_back(&key.file(file));
    return telemetryOfFrames(
        fileNameOf(drive.chosenPath()), files, correction, zone,
        cardRoot.empty() ? std::vector<EventSpan>{} : cardEventSpans(cardRoot));
}

std::vector<TelemetryTrack> telemetryOfLogs(const std::vector<const CInfoLogFile*>& logs,
                                            bool gpsCorrected, const std::string& cardRoot) {
    // The card's event spans are read once and shared by every log; an empty card root gives no
    // spans, and null log pointers are skipped.
    const std::vector<EventSpan> events =
        cardRoot.empty() ? std::vector<EventSpan>{} : cardEventSpans(cardRoot);
    std::vector<TelemetryTrack> tracks;
    for (const CInfoLogFile* log : logs)
        if (log) tracks.push_back(telemetryOfLog(*log, gpsCorrected, events));
    return tracks;
}

}  // namespace dl
