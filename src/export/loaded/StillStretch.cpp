/*
 * Writes JPEG stills of a drive's channels. MakeStill saves one channel's current frame in one of
 * two ways: it copies a stored JPEG frame's bytes as they are, or it encodes the pane's picture
 * together with the source frame's bytes. saveCurrentStills calls MakeStill for each chosen camera
 * and stamps each written file with a comment naming its source files and the time correction.
 * convertStillStretch instead runs one StillConversionWorker per chosen camera over the export
 * inputs.
 */
#include "export/loaded/StillStretch.h"

#include "codec/CCodecJpg.h"
#include "export/JpegComment.h"
#include "export/SourceHashes.h"
#include "platform/ProfileFile.h"
#include "platform/SystemTime.h"

namespace dl {

std::string MakeStill(CDriveRecInfo& drive, int c, const std::string& folder,
                      const TimeCorrection& correction) {
    // Only channel numbers within kChannels are accepted; any other number gives an empty path,
    // the same result as a failed write.
    if (c < 0 || c >= CDriveRecInfo::kChannels) return {};
    CDriveRecChannel& channel = drive.channel(c);
    const FRAMEINFOVIDEO* frame = channel.currentFrame();
    if (!frame) return {};
    if (channel.currentCodecKind() == CodecKind::Jpeg) {
        const uint8_t* data = channel.ReadFrame(frame->offset, frame->size);
        if (!data) return {};
        // The play time names the file; when it cannot be turned into a SYSTEMTIME, the frame's
        // own stored time is used instead.
        const SYSTEMTIME time = systemTimeFromLocalMillis(drive.playTimeMs()).value_or(frame->time);
        const std::string path = stillFileName(folder, correction.apply(time), c);
        const std::string bytes(reinterpret_cast<const char*>(data), frame->size);
        return writeFileAtomically(path, bytes) ? path : std::string();
    }
    // The picture of this drive's frame as its pane shows it, never another drive's.
    std::vector<uint8_t> bgr;
    int width = 0, height = 0;
    FramePresenter* presenter = drive.presenter();
    if (!presenter || !presenter->currentPicture(drive, c, bgr, width, height)) return {};
    // The source frame's bytes are read after the picture is taken and are passed to SaveJpeg
    // along with it.
    const uint8_t* data = channel.ReadFrame(frame->offset, frame->size);
    if (!data) return {};
    const std::string path = stillFileName(folder, correction.apply(frame->time), c);
    CCodecJpg jpeg;
    return jpeg.SaveJpeg(height, width, bgr.data(), data, frame->size, path) ? path : std::string();
}

StillOutcome convertStillStretch(ExportInputs& inputs, StillRequest request, int cameraBits,
                                 WorkerHost& host) {
    StillOutcome outcome;
    // The loop continues only while every conversion so far ended with kExportDone; the first
    // other code stops the remaining cameras and is the code returned.
    for (int camera = 0; camera < 3 && outcome.code == kExportDone; ++camera) {
        // For example, cameraBits 5 selects cameras 0 and 2; a selected camera that the inputs
        // lack is skipped without any error.
        if (!(cameraBits & (1 << camera)) || !inputs.hasCamera(camera)) continue;
        request.camera = camera;
        StillConversionWorker conversion(request, inputs.frames(camera), inputs.decoder(camera),
                                         inputs.encoder(camera));
        outcome.code = conversion.run(host);
        outcome.written += conversion.stillsWritten();
        // Each run overwrites error, so it holds whatever the last conversion reported.
        outcome.error = conversion.error();
    }
    return outcome;
}

StillOutcome saveCurrentStills(CDriveRecInfo& drive, int cameraBits, const std::string& folder,
                               const TimeCorrection& correction) {
    StillOutcome outcome;
    for (int camera = 0; camera < 3; ++camera) {
        const CDriveRecChannel& channel = drive.channel(camera);
        if (!(cameraBits & (1 << camera)) || channel.fileCount() == 0) continue;
        std::string path = MakeStill(drive, camera, folder, correction);
        const int file = channel.currentFile();
        // The comment is added only when the channel's current file index is valid; if adding it
        // fails, path is cleared so the still counts as a failure.
        if (!path.empty() && file >= 0 && file < channel.fileCount()) {
            const CInfoVdxFile& source = channel.file(file);
            const std::string sources = sourcesTextOf({source.path(), source.GetDataPath()});
            if (!addJpegComment(path, withTimeNotes(sources, {correction}))) path.clear();
        }
        if (!path.empty()) {
            ++outcome.written;
        } else if (outcome.error.empty()) {
            outcome.code = kExportFailed;
            outcome.error = {folder, "the still could not be written"};
        }
    }
    return outcome;
}

}  // namespace dl
