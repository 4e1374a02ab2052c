#pragma once
// The pictures a print job takes from the loaded content: for each chosen moment, the
// frame of every chosen camera at that moment (the last one at or before it), decoded,
// with its index entry, file name and frame number. The drive itself is not moved.

#include <string>
#include <vector>

#include "export/PrintSheets.h"
#include "export/SourceHashes.h"
#include "export/loaded/ExportInputs.h"

namespace dl {

// cameraBits: 1 front, 2 interior, 4 rear. A camera without a frame at a moment is left out.
std::vector<PrintFrameInfo> collectPrintFrames(ExportInputs& inputs, int cameraBits,
                                               const std::vector<int64_t>& momentsMs);

// The memo stills (JPEG files) as pictures to print, one per memo; a memo that cannot be
// read or decoded is left out, and the first such memo and why is kept in error.
std::vector<PrintFrameInfo> memoPrintFrames(const std::vector<std::string>& memoPaths,
                                            FileError* error = nullptr);

// The card files a print job shows, with their digests: the logs' and the pictures'.
std::vector<ManifestEntry> printSources(const std::vector<PrintFrameInfo>& frames,
                                        const std::vector<std::string>& logPaths = {});

// The moments of a still selection: from startMs, rate per second for seconds.
std::vector<int64_t> selectionMoments(int64_t startMs, int seconds, int rate);

}  // namespace dl
