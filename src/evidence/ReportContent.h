#pragma once
// What the report of an evidence pack says about its subject: the times with the recorder
// clock checked against GPS, the place and its map picture, the stills at the event moment,
// the G-sensor samples, speed and signals around it. The pack's worker adds the files with
// their digests and the signer.

#include <cstdint>
#include <string>

#include "evidence/EvidenceReport.h"
#include "evidence/EvidenceSubject.h"
#include "export/loaded/ExportInputs.h"

namespace dl {

// offlineMapFile: an MBTiles file for the map picture; empty: the route is drawn alone.
EvidenceReport reportContentOf(const EvidenceSubject& subject, ExportInputs& inputs,
                               const std::string& offlineMapFile);

// "YYYY.MM.DD hh:mm:ss.mmm" of play milliseconds: a recorder time as the pack shows it.
std::string recorderTimeText(int64_t playMs);

}  // namespace dl
