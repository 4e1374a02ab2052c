/*
 * Answers an export's video sources and time span either from the current drive or, when none is
 * loaded, from the logs and their previews.
 */
#include "control/export/ExportSubject.h"

namespace dl {

ExportInputs ExportSubject::inputs() const {
    if (hasDrive()) return ExportInputs::ofDrive(*drive);
    return ExportInputs::ofFiles(previewFiles, {});
}

int64_t ExportSubject::beginMs() const {
    if (hasDrive()) return drive->beginMs();
    // The first record of the first log with records, in load order; 0 when no log has any.
    for (const CInfoLogFile* log : logs)
        if (log && log->recordCount() > 0) return log->records().front().time;
    return 0;
}

int64_t ExportSubject::endMs() const {
    if (hasDrive()) return drive->endMs();
    int64_t end = 0;
    for (const CInfoLogFile* log : logs)
        if (log && log->recordCount() > 0) end = log->records().back().time + 999;
    return end;
}

}  // namespace dl
