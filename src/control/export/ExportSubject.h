#pragma once
// What the export dialogs and the print command work on: the content the viewer has
// loaded (the current drive, or the logs with their camera previews) and the play time.

#include <cstdint>
#include <string>
#include <vector>

#include "export/loaded/ExportInputs.h"
#include "formats/CInfoLogFile.h"
#include "formats/LogClock.h"
#include "playback/CDriveRecInfo.h"
#include "redact/RedactTracks.h"

namespace dl {

struct ExportSubject {
    int loadedKind = 0;                      // 1 event, 2 normal, 3 memo, 4 log
    CDriveRecInfo* drive = nullptr;          // the current drive (kinds 1 and 2)
    int64_t playTimeMs = 0;                  // the play clock's time ("Current Images", From)
    std::vector<std::string> memos;          // kind 3: the memo stills (".jpg")
    std::vector<const CInfoLogFile*> logs;   // kind 4, in load order
    ExportInputs::CameraFiles previewFiles;  // kind 4: the cameras' preview files
    int carPulseType = -1;
    int graphZoomLevel = 3;  // the G-sensor graph's "Zoom" level, printed with the log report
    // The session's correction of the times shown (the drive's, or the shown memo's); its
    // wanted flag is the ShowGpsTime setting, by which each log corrects its own times.
    TimeCorrection timeCorrection;
    // The recorder's zone measured on the log covering the drive (kinds 1 and 2).
    RecorderZone recorderZone;
    // The recorder clock's offset from UTC measured on the log covering the drive.
    std::optional<int64_t> gpsOffsetMs;
    std::string cardRoot;  // the open card, whose event recordings name an export's events
    // The regions the user marked to hide in the current drive (kinds 1 and 2).
    RedactTracks redactTracks;

    bool hasDrive() const { return drive != nullptr && (loadedKind == 1 || loadedKind == 2); }
    // The video sources: the drive's, or the previews' for logs.
    ExportInputs inputs() const;
    // The loaded span in play milliseconds (the drive's, or the logs' first to last record).
    int64_t beginMs() const;
    int64_t endMs() const;
};

}  // namespace dl
