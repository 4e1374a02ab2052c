#include "export/loaded/StillStretch.h"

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

}  // namespace dl
