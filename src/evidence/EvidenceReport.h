#pragma once
// The report of an evidence pack (report.pdf): the entry and its times with the recorder
// clock checked against GPS; the place with a map picture; a still of each camera at the
// event moment; the G-sensor graph with speed and signals around it; the SHA-256 of every
// file of the pack; the signer's fingerprint. The content is gathered by the pack's worker;
// this draws it with QPainter into a PDF.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportMessages.h"
#include "export/PrintSheets.h"
#include "formats/LogClock.h"
#include "platform/Sha256.h"
#include "platform/WorkerHost.h"
#include "playback/GraphSamples.h"

namespace dl {

class LanguageTable;

struct EvidenceReport {
    std::string title;                   // the entry: "Event 4, 2012.05.01 10:21:40"
    std::vector<PrintLine> times;        // the stretch, the event moment, UTC, the clock check
    std::vector<PrintLine> place;        // position, speed and course at the event moment
    QImage map;                          // the map picture (offline tiles or the drawn route)
    std::string mapNote;                 // where the picture comes from
    std::vector<PrintFrameInfo> stills;  // each camera at the event moment
    int carPulseType = -1;
    std::optional<int64_t> gpsOffsetMs;  // the stills' GPS time
    std::vector<GSample> graph;          // accelerations over the stretch
    int64_t eventMs = 0;
    std::vector<std::vector<std::string>> signalTable;  // heading row first, one row a second
    std::vector<ManifestEntry> files;                   // every file of the pack but the lists
    std::string fingerprint;                            // of the signing key
    std::vector<std::string> notes;                     // redaction, corrections
};

// Writes the report into path (a finished file only); kExportDone, kExportCancelled or
// kExportFailed (error says why). Progress is one step per page.
int writeEvidenceReport(const std::string& path, const EvidenceReport& report,
                        const LanguageTable& texts, WorkerHost& host, FileError& error);

}  // namespace dl
