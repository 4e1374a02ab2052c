#pragma once
// The preview files of a log: per camera, the card's event and normal video pairs whose
// time span meets the log's span, in time order. The AVI export of a loaded log writes
// their pictures over the log span.

#include <array>
#include <cstdint>
#include <string>

#include "export/loaded/ExportInputs.h"
#include "playback/DriveChannel.h"

namespace dl {

struct LogPreviews {
    std::array<DriveChannel, 3> channels{DriveChannel(0), DriveChannel(1), DriveChannel(2)};
};

// Loads the previews of [beginMs, endMs] from the card at cardRoot (ch1..ch3, event and
// normal folders; a missing folder adds nothing).
void loadLogPreviews(LogPreviews& previews, const std::string& cardRoot, int64_t beginMs,
                     int64_t endMs);
// The previews' files per camera, ordered by their first frame's time.
ExportInputs::CameraFiles previewFiles(const LogPreviews& previews);

}  // namespace dl
