#include "export/loaded/StillStretch.h"

#include "export/JpegComment.h"
#include "export/SourceHashes.h"

namespace dl {

StillOutcome convertStillStretch(ExportInputs& inputs, StillRequest request, int cameraBits,
                                 WorkerHost& host) {
    StillOutcome outcome;
    for (int camera = 0; camera < 3 && outcome.code == kExportDone; ++camera) {
        if (!(cameraBits & (1 << camera)) || !inputs.hasCamera(camera)) continue;
        request.camera = camera;
        StillConversionWorker conversion(request, inputs.frames(camera), inputs.decoder(camera),
                                         inputs.encoder(camera));
        outcome.code = conversion.run(host);
        outcome.written += conversion.stillsWritten();
        outcome.error = conversion.error();
    }
    return outcome;
}

StillOutcome saveCurrentStills(CDriveRecInfo& drive, int cameraBits, const std::string& folder) {
    StillOutcome outcome;
    for (int camera = 0; camera < 3; ++camera) {
        const CDriveRecChannel& channel = drive.channel(camera);
        if (!(cameraBits & (1 << camera)) || channel.fileCount() == 0) continue;
        std::string path = drive.MakeStill(camera, folder);
        const int file = channel.currentFile();
        if (!path.empty() && file >= 0 && file < channel.fileCount()) {
            const CInfoVdxFile& source = channel.file(file);
            if (!addJpegComment(path, sourcesTextOf({source.path(), source.GetDataPath()})))
                path.clear();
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
