#include "export/loaded/LogPreviews.h"

#include <algorithm>

#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"

namespace dl {

void loadLogPreviews(LogPreviews& previews, const std::string& cardRoot, int64_t beginMs,
                     int64_t endMs) {
    for (int camera = 0; camera < 3; ++camera) {
        DriveChannel& channel = previews.channels[size_t(camera)];
        channel.clear();
        const std::string top = "ch" + std::to_string(camera + 1);
        for (const char* kind : {"event", "normal"}) {
            std::optional<std::string> folder =
                resolvePath(cardRoot, top + "/" + kind, EntryKind::Folder);
            if (folder) channel.AddFilesInWindow(*folder, beginMs, endMs);
        }
    }
}

ExportInputs::CameraFiles previewFiles(const LogPreviews& previews) {
    ExportInputs::CameraFiles files;
    for (size_t camera = 0; camera < 3; ++camera) {
        const DriveChannel& channel = previews.channels[camera];
        for (int file = 0; file < channel.fileCount(); ++file)
            if (channel.file(file).frameCount() > 0) files[camera].push_back(&channel.file(file));
        std::stable_sort(files[camera].begin(), files[camera].end(),
                         [](const CInfoVdxFile* a, const CInfoVdxFile* b) {
                             return TimeToMillis(a->GetFirstTime()) <
                                    TimeToMillis(b->GetFirstTime());
                         });
    }
    return files;
}

}  // namespace dl
