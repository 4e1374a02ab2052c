#pragma once
// The note a video export carries in its file (MP4 and AVI comments): the card files it
// was made from with their digests, the regions hidden in it, and what was done to its
// times. An export that hides position and time names the files by folder only (the
// recorder names them after their time), counts the hidden stretches from the export's
// start, and leaves out the notes on the times (they name the logs, whose names hold a
// time too).

#include <string>
#include <vector>

#include "formats/LogClock.h"
#include "platform/Sha256.h"
#include "redact/RedactionPlan.h"

namespace dl {

struct ExportNote {
    std::vector<ManifestEntry> sources;
    std::vector<RedactionSummary> hidden;
    RedactStyle style = RedactStyle::Blur;
    TimeCorrection timeCorrection;
    int64_t startMs = 0;  // the export's first millisecond
    bool hidePositionAndTime = false;
};

std::string exportNoteText(const ExportNote& note);

}  // namespace dl
