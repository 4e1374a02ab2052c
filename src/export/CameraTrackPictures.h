#pragma once
// A camera's decoded pictures for following regions to hide and for finding faces and
// plates: the recording's frames through the export's decoder, each as shown (single
// fields line-doubled).

#include <string>
#include <vector>

#include "codec/FrameRecord.h"
#include "export/ExportSources.h"
#include "platform/WorkerHost.h"
#include "redact/FaceAndPlateFinder.h"
#include "redact/RedactionPlan.h"
#include "redact/TrackPictures.h"

namespace dl {

// The size a record's picture is shown at: single fields get their lines doubled.
PictureSize shownPictureSize(const PictureSize& stored);
// The size the camera's pictures are shown at (of its first frame); none without frames.
std::optional<PictureSize> cameraPictureSize(CameraFrameSource& frames);

class CameraTrackPictures : public TrackPictures {
  public:
    CameraTrackPictures(CameraFrameSource& frames, FrameDecoder& decoder)
        : frames_(frames), decoder_(decoder) {}

    void rewind(int64_t startMs) override;
    // Frames whose record cannot be read or decoded are passed over.
    bool next(TrackPicture& picture) override;

  private:
    CameraFrameSource& frames_;
    FrameDecoder& decoder_;
    std::string record_;
};

// Follows the plan's followed regions on the cameras through their pictures up to endMs
// before an export writes them (the cameras side by side, each with its own frames and
// decoder), with the progress in seconds; false when the host cancels.
struct CameraInputs {
    int camera = 0;
    CameraFrameSource* frames = nullptr;
    FrameDecoder* decoder = nullptr;
};
bool followRegions(RedactionPlan& plan, const std::vector<CameraInputs>& cameras, int64_t endMs,
                   WorkerHost& host);

// Looks for faces and plates in the cameras' pictures of [fromMs, toMs], one picture every
// everyMs, camera after camera, with the progress in seconds; stops when the host cancels
// (host.cancelRequested() tells), with what was found so far.
std::vector<RedactSuggestion> findSuggestions(FaceAndPlateFinder& finder,
                                              const std::vector<CameraInputs>& cameras,
                                              int64_t fromMs, int64_t toMs, int64_t everyMs,
                                              WorkerHost& host);

}  // namespace dl
