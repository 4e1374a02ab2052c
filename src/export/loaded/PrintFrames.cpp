/*
 * Gathers the pictures a print job shows. For each moment and chosen camera it rewinds that
 * camera's frame reader and decodes forward to the moment. Memo JPEG files are read into the same
 * PrintFrameInfo form. Still moments are spaced evenly, and every file the pictures came from is
 * hashed together with the logs.
 */
#include "export/loaded/PrintFrames.h"

#include <optional>

#include "codec/CCodecJpg.h"
#include "codec/FrameRecord.h"
#include "export/SourceHashes.h"
#include "platform/FileSearch.h"

namespace dl {

namespace {

// Decodes the camera's frames from the last self-contained frame before momentMs up to
// the moment (predicted frames need their references) and keeps the last.
std::optional<PrintFrameInfo> printFrameAt(ExportInputs& inputs, int camera, int64_t momentMs) {
    VdxCameraFrames& frames = inputs.vdxFrames(camera);
    FrameDecoder& decoder = inputs.decoder(camera);
    std::optional<PrintFrameInfo> taken;
    std::string record;
    CameraFrame frame;
    frames.rewind(momentMs);
    // Decoding goes on while frames are at or before the moment, and past it until one picture is
    // taken; e.g. a moment at 1000 with the first decodable frame at 1200 takes that frame, then
    // stops.
    while (frames.next(frame) && (frame.timeMs <= momentMs || !taken)) {
        // A frame whose record cannot be read or decoded is skipped, and the picture taken before
        // it stays.
        if (!frames.readRecord(record)) continue;
        PictureSize size =
            pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(record.data()), record.size());
        if (!decoder.decode(record, size.width, size.height)) continue;
        // A picture more than twice as wide as tall is taken line-doubled: 720x240 has 480 < 720,
        // so it is stored as 720x480.
        bool doubled = 2 * size.height < size.width;
        const uint8_t* picture = doubled ? decoder.lineDoubled() : decoder.picture();
        if (!picture) continue;
        PrintFrameInfo info;
        info.camera = camera;
        // Its path on the card ("ch2/event/NNNN,....vdd"): every camera's file of an entry
        // has the same name.
        info.fileName = cardRelativePath(frames.currentFile()->GetDataPath());
        // The frame number is one more than the current index, so the first frame is number 1.
        info.frameNumber = frames.currentFrameIndex() + 1;
        info.frameCount = frames.currentFile()->frameCount();
        info.frame = *frames.currentInfo();
        info.width = size.width;
        info.height = doubled ? 2 * size.height : size.height;
        // Three bytes per pixel, counted in size_t: 720x480 copies 1,036,800 bytes.
        info.bgr.assign(picture, picture + size_t(info.width) * size_t(info.height) * 3);
        info.sourceFiles = frames.currentFiles();
        taken = std::move(info);
    }
    return taken;
}

}  // namespace

std::vector<PrintFrameInfo> collectPrintFrames(ExportInputs& inputs, int cameraBits,
                                               const std::vector<int64_t>& momentsMs) {
    std::vector<PrintFrameInfo> frames;
    // Frames come out moment by moment, cameras in order 0 to 2 within each; bits 5 take cameras 0
    // and 2, and a chosen camera without inputs is skipped.
    for (int64_t momentMs : momentsMs)
        for (int camera = 0; camera < 3; ++camera)
            if ((cameraBits & (1 << camera)) && inputs.hasCamera(camera))
                if (auto info = printFrameAt(inputs, camera, momentMs)) frames.push_back(*info);
    return frames;
}

std::vector<PrintFrameInfo> memoPrintFrames(const std::vector<std::string>& memoPaths,
                                            FileError* error) {
    std::vector<PrintFrameInfo> frames;
    CCodecJpg jpeg;
    // Only the first failure is recorded; later ones leave error as it is, and a null error
    // records nothing.
    auto unusable = [error](const std::string& path, const char* reason) {
        if (error && error->empty()) *error = {path, reason};
    };
    for (const std::string& path : memoPaths) {
        std::optional<std::string> bytes = readFileBytes(path);
        if (!bytes) {
            unusable(path, "the memo's picture cannot be read");
            continue;
        }
        if (bytes->empty()) {
            unusable(path, "the memo's picture is empty");
            continue;
        }
        const uint8_t* picture = nullptr;
        if (jpeg.Decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()))
            picture = jpeg.GetPicture();
        // A decode that gives no picture or a non-positive size still counts as unreadable.
        if (!picture || jpeg.width() <= 0 || jpeg.height() <= 0) {
            unusable(path, "the memo's picture is not a readable JPEG picture");
            continue;
        }
        PrintFrameInfo info;
        info.fileName = cardRelativePath(path);
        info.sourceFiles = {path};
        info.width = jpeg.width();
        info.height = jpeg.height();
        info.bgr.assign(picture, picture + size_t(info.width) * size_t(info.height) * 3);
        frames.push_back(std::move(info));
    }
    return frames;
}

std::vector<int64_t> selectionMoments(int64_t startMs, int seconds, int rate) {
    std::vector<int64_t> moments;
    // A rate below 1 gives no moments rather than dividing by zero.
    if (rate < 1) return moments;
    // The step is whole milliseconds: rate 3 gives 333 ms, so 2 seconds give seven moments
    // (startMs plus 0 to 1998), one more than 2 × 3.
    int64_t stepMs = 1000 / rate;
    for (int64_t ms = 0; ms < int64_t(seconds) * 1000; ms += stepMs)
        moments.push_back(startMs + ms);
    return moments;
}

std::vector<ManifestEntry> printSources(const std::vector<PrintFrameInfo>& frames,
                                        const std::vector<std::string>& logPaths) {
    // Log paths come first, then each frame's sources in frame order; repeats are not removed
    // here.
    std::vector<std::string> paths = logPaths;
    for (const PrintFrameInfo& frame : frames)
        paths.insert(paths.end(), frame.sourceFiles.begin(), frame.sourceFiles.end());
    SourceHashes hashes;
    return hashes.of(paths);
}

}  // namespace dl
