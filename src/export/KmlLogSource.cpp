/*
 * Turns loaded logs into what the KML export needs: each record becomes a fix whose time has gone
 * through its log's correction, flagged records yield the whole seconds they fall in, and the
 * logs' paths with their corrections make the description text. All three take their correction
 * from correctionOfLog, so gpsCorrected treats the times of every function alike.
 */
#include "export/KmlLogSource.h"

#include "export/SourceHashes.h"

namespace dl {

// valid is stored as a number; any nonzero value counts as a valid fix.
KmlFix kmlFixOf(const LogRecord& record, const TimeCorrection& correction) {
    return {.timeMs = correction.apply(record.time),
            .valid = record.valid != 0,
            .latitude = record.latitude,
            .longitude = record.longitude,
            .speedKmh = record.speed,
            .course = record.course};
}

std::vector<KmlFix> kmlFixesOf(const CInfoLogFile& log, bool gpsCorrected) {
    const TimeCorrection correction = correctionOfLog(log, gpsCorrected);
    std::vector<KmlFix> fixes;
    fixes.reserve(size_t(log.recordCount()));
    for (const LogRecord& record : log.records())
        fixes.push_back(kmlFixOf(record, correction));
    return fixes;
}

std::set<int64_t> flaggedSecondsOf(const std::vector<const CInfoLogFile*>& logs,
                                   bool gpsCorrected) {
    std::set<int64_t> seconds;
    for (const CInfoLogFile* log : logs) {
        const TimeCorrection correction = correctionOfLog(*log, gpsCorrected);
        // Integer division keeps whole seconds: 12345 ms gives 12, and records of one second from
        // any log collapse into one set entry.
        for (const LogRecord& record : log->records())
            if (record.recordKind != 0) seconds.insert(correction.apply(record.time) / 1000);
    }
    return seconds;
}

std::string kmlDescriptionOf(const std::vector<const CInfoLogFile*>& logs, bool gpsCorrected) {
    std::vector<std::string> paths;
    std::vector<TimeCorrection> corrections;
    // paths and corrections grow in step, one entry per log, so the correction at an index belongs
    // to the path at that index.
    for (const CInfoLogFile* log : logs) {
        paths.push_back(log->path());
        corrections.push_back(correctionOfLog(*log, gpsCorrected));
    }
    return withTimeNotes(sourcesTextOf(paths), corrections);
}

}  // namespace dl
