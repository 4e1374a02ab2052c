/*
 * Loads each camera's preview files into owned CInfoVdxFile objects and hands out raw pointers to
 * them as camera files; those pointers stay valid only while the LogPreviews keeps them.
 */
#include "export/loaded/LogPreviews.h"

#include <algorithm>

#include "formats/RecorderTime.h"

namespace dl {

void loadLogPreviews(LogPreviews& previews, const std::array<const PreviewLoader*, 3>& loaders,
                     int mapType) {
    for (size_t camera = 0; camera < 3; ++camera) {
        auto& files = previews.cameras[camera];
        // Earlier previews of this camera are dropped first, so a second call replaces rather than
        // appends.
        files.clear();
        for (const PreviewFile& preview : loaders[camera]->files()) {
            auto file = std::make_unique<CInfoVdxFile>();
            if (file->Load(preview.path, 0, mapType) && file->frameCount() > 0)
                files.push_back(std::move(file));
        }
        // A stable sort keeps the loader's order among files whose first frames have the same
        // time.
        std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return TimeToMillis(a->GetFirstTime()) < TimeToMillis(b->GetFirstTime());
        });
    }
}

ExportInputs::CameraFiles previewFiles(const LogPreviews& previews) {
    ExportInputs::CameraFiles files;
    for (size_t camera = 0; camera < 3; ++camera)
        for (const auto& file : previews.cameras[camera])
            files[camera].push_back(file.get());
    return files;
}

}  // namespace dl
