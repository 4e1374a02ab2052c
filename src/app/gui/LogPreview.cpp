/*
 * Finds the camera picture beside a log time. It walks the preview files and takes the first whose
 * span in seconds covers the time. It loads that file's index, caching only the last path, and
 * picks the last indexed frame at or before the time. It then reads that frame's bytes from the
 * index's data file and decodes them on the preview channel. The index and decoders are members,
 * so the returned picture pointer only stays usable until the next call.
 */
#include "app/gui/LogPreview.h"

#include <fstream>
#include <vector>

#include "formats/RecorderTime.h"

namespace dl {

namespace {

constexpr int kKeyFramesOnly = 1000;

std::optional<std::vector<uint8_t>> readRecord(const std::string& dataPath,
                                               const FRAMEINFOVIDEO& frame) {
    std::ifstream file(dataPath, std::ios::binary);
    // An unopened file, a zero size or a size above 4,000,000 bytes gives no record, which keeps
    // the buffer allocation bounded.
    if (!file || frame.size == 0 || frame.size > 4'000'000) return std::nullopt;
    std::vector<uint8_t> bytes(frame.size);
    // The offset comes from the index entry. If the seek or read fails, nothing is returned
    // instead of a partly filled buffer.
    file.seekg(std::streamoff(frame.offset));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return std::nullopt;
    return bytes;
}

}  // namespace

const CInfoVdxFile* LogPreview::indexOf(const std::string& path) {
    // Cache of one: repeated lookups in the same file reuse the loaded index. A new path replaces
    // it only after its Load succeeds, so a failed load keeps the old cache.
    if (index_ && indexPath_ == path) return index_.get();
    auto index = std::make_unique<CInfoVdxFile>();
    if (!index->Load(path, kKeyFramesOnly)) return nullptr;
    index_ = std::move(index);
    indexPath_ = path;
    return index_.get();
}

std::optional<PreviewPicture> LogPreview::pictureAt(const PreviewLoader& previews, int64_t timeMs) {
    // Files are matched on whole seconds: timeMs 12,999 gives 12, so a file whose lastSeconds is
    // 12 still covers it.
    const int64_t seconds = timeMs / 1000;
    for (const PreviewFile& file : previews.files()) {
        if (seconds < file.firstSeconds || seconds > file.lastSeconds) continue;
        const CInfoVdxFile* index = indexOf(file.path);
        if (!index) continue;
        const FRAMEINFOVIDEO* chosen = nullptr;
        // Every frame is scanned with no early exit, and the last entry in index order whose time
        // is not after timeMs wins.
        for (const FRAMEINFOVIDEO& frame : index->frames())
            if (TimeToMillis(frame.time) <= timeMs) chosen = &frame;
        // A covering file with no frame early enough falls through to the next file.
        if (!chosen) continue;
        auto bytes = readRecord(index->GetDataPath(), *chosen);
        // frameType 1 is decoded with coding 1, and every other frame type with coding 2.
        const int coding = chosen->frameType == 1 ? 1 : 2;
        // A read or decode failure ends the search with nothing; later files are not tried.
        if (!bytes || !decoders_.decode(previews.channel(), coding, bytes->data(), bytes->size()))
            return std::nullopt;
        return PreviewPicture{&decoders_.shown(previews.channel()), *chosen};
    }
    return std::nullopt;
}

}  // namespace dl
