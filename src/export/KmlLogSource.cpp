#include "export/KmlLogSource.h"

namespace dl {

KmlFix kmlFixOf(const LogRecord& record) {
    return {.timeMs = record.time,
            .valid = record.valid != 0,
            .latitude = record.latitude,
            .longitude = record.longitude,
            .speedKmh = record.speed,
            .course = record.course};
}

std::vector<KmlFix> kmlFixesOf(const CInfoLogFile& log) {
    std::vector<KmlFix> fixes;
    fixes.reserve(size_t(log.recordCount()));
    for (const LogRecord& record : log.records())
        fixes.push_back(kmlFixOf(record));
    return fixes;
}

std::set<int64_t> flaggedSecondsOf(const std::vector<const CInfoLogFile*>& logs) {
    std::set<int64_t> seconds;
    for (const CInfoLogFile* log : logs)
        for (const LogRecord& record : log->records())
            if (record.recordKind != 0) seconds.insert(record.time / 1000);
    return seconds;
}

}  // namespace dl
