#include "export/loaded/LogPreviews.h"

#include <algorithm>

#include "catalogue/PreviewLoader.h"
#include "formats/RecorderTime.h"

namespace dl {

void loadLogPreviews(LogPreviews& previews, const std::string& cardRoot, int64_t beginMs,
                     int64_t endMs, int mapType) {
    NullWorkerHost host;
    std::atomic<int> status{0};
    for (int camera = 0; camera < 3; ++camera) {
        auto& files = previews.cameras[size_t(camera)];
        files.clear();
        PreviewLoader loader(camera);
        loader.load(cardRoot, beginMs / 1000, endMs / 1000, status, host, 0);
        for (const PreviewFile& preview : loader.files()) {
            auto file = std::make_unique<CInfoVdxFile>();
            if (file->Load(preview.path, 0, mapType) && file->frameCount() > 0)
                files.push_back(std::move(file));
        }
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
