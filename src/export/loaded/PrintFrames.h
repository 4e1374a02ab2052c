#pragma once
// The pictures a print job takes from a loaded drive: for each chosen moment, the current
// frame of every chosen camera there, decoded, with its file name and frame number.

#include <vector>

#include "export/PrintSheets.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

// cameraBits: 1 front, 2 interior, 4 rear. A camera without a frame at a moment is left
// out; the drive is left detached from any clock or pane.
std::vector<PrintFrameInfo> collectPrintFrames(CDriveRecInfo& drive, int cameraBits,
                                               const std::vector<int64_t>& momentsMs);

}  // namespace dl
