#pragma once
// What the KML export takes of loaded logs: the fixes of their records, and the seconds
// the logs flag as events (records whose kind is not 0, which the G-sensor graph marks).

#include <set>
#include <vector>

#include "export/KmlDocument.h"
#include "formats/CInfoLogFile.h"

namespace dl {

KmlFix kmlFixOf(const LogRecord& record);
std::vector<KmlFix> kmlFixesOf(const CInfoLogFile& log);

// Whole local seconds of the records with a record kind other than 0.
std::set<int64_t> flaggedSecondsOf(const std::vector<const CInfoLogFile*>& logs);

}  // namespace dl
