#pragma once
// What the KML export takes of loaded logs: the fixes of their records, and the seconds
// the logs flag as events (records whose kind is not 0, which the G-sensor graph marks).

#include <set>
#include <vector>

#include "export/KmlDocument.h"
#include "formats/CInfoLogFile.h"
#include "formats/LogClock.h"

namespace dl {

// gpsCorrected: each log's times with its own recorder clock error taken off.
KmlFix kmlFixOf(const LogRecord& record, const TimeCorrection& correction = {});
std::vector<KmlFix> kmlFixesOf(const CInfoLogFile& log, bool gpsCorrected = false);

// Whole local seconds of the records with a record kind other than 0.
std::set<int64_t> flaggedSecondsOf(const std::vector<const CInfoLogFile*>& logs,
                                   bool gpsCorrected = false);

// The document's description: the logs with their SHA-256, and what was done to the times.
std::string kmlDescriptionOf(const std::vector<const CInfoLogFile*>& logs, bool gpsCorrected);

}  // namespace dl
