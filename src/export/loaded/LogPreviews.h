#pragma once
// The preview files of a log: per camera, the card's event and normal video pairs whose
// time span meets the log's span, loaded and in time order. The AVI export of a loaded log
// writes their pictures over the log span.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/loaded/ExportInputs.h"
#include "formats/CInfoVdxFile.h"
#include "playback/PreviewLoader.h"

namespace dl {

struct LogPreviews {
    std::array<std::vector<std::unique_ptr<CInfoVdxFile>>, 3> cameras;
};

// Loads the preview lists of the three cameras (as the log flow's preview loaders kept
// them); a file that does not load is left out.
void loadLogPreviews(LogPreviews& previews, const std::array<const PreviewLoader*, 3>& loaders,
                     int mapType);
// The previews' files per camera, ordered by their first frame's time.
ExportInputs::CameraFiles previewFiles(const LogPreviews& previews);

}  // namespace dl
