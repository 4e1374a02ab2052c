#pragma once
// The still operation's "Selected Images" over loaded content: the stretch converted camera
// by camera for every chosen camera that has frames, stopping at the first still that
// cannot be written.

#include "export/StillConversionWorker.h"
#include "export/StillExportDialogModel.h"
#include "export/loaded/ExportInputs.h"

namespace dl {

// request.camera is ignored; cameraBits: 1 front, 2 interior, 4 rear.
StillOutcome convertStillStretch(ExportInputs& inputs, StillRequest request, int cameraBits,
                                 WorkerHost& host);

// Writes a still of a drive's channel into folder: an intra-coded (JPEG) frame as it is
// stored, named by the play time; any other frame as its pane shows it, encoded as JPEG with
// the source frame's segments. The file's path, empty when none was written.
// The name carries the time passed through correction.
std::string MakeStill(CDriveRecInfo& drive, int channel, const std::string& folder,
                      const TimeCorrection& correction = {});

// "Current Images": the drive's current picture of every chosen camera it has, each still
// naming its camera's current files with their digests and what was done to the time.
StillOutcome saveCurrentStills(CDriveRecInfo& drive, int cameraBits, const std::string& folder,
                               const TimeCorrection& correction = {});

}  // namespace dl
