#pragma once
// The AVI export's worker: one AVI file per chosen camera, each a stretch of the
// recording at a chosen rate with the drive's audio as A-law seconds. Frames are decoded
// from the camera's recording and re-encoded (Motion JPEG, or MPEG-4).
//
// Cancel stops the camera in progress and removes its file; files of cameras finished
// before stay. A file that could not be completed reports failure.

#include <array>
#include <string>
#include <vector>

#include "export/AviWriter.h"
#include "export/ExportMessages.h"
#include "export/ExportSources.h"
#include "export/SourceHashes.h"
#include "formats/LogClock.h"
#include "platform/WorkerHost.h"
#include "redact/RedactionPlan.h"

namespace dl {

class LanguageTable;

struct AviExportRequest {
    std::string folder;
    std::string baseName;
    int cameraBits = 0;  // 1 front, 2 interior, 4 rear
    int64_t startMs = 0;
    int64_t endMs = 0;
    int rate = 30;  // frames per second chosen
    int codec = AviWriter::kCodecJpeg;
    int quality = 70;
    // Each camera's card files; its AVI names them with their digests in its comment.
    std::array<std::vector<std::string>, 3> sourceFiles{};
    // What was done to the times shown (the comment says it).
    TimeCorrection timeCorrection{};
    // Regions to hide (each camera's file's comment lists its own).
    RedactTracks redactTracks{};
    RedactStyle redactStyle = RedactStyle::Blur;
    // "Hide position and time": the frames carry none of the recording's segments (its
    // JPEG pictures' data holds the time and position), and the comment names the source
    // files by folder only and counts the hidden stretches from the export's start.
    bool hidePositionAndTime = false;
};

// One camera's inputs; a camera without frames has a null source.
struct AviExportCamera {
    CameraFrameSource* frames = nullptr;
    FrameDecoder* decoder = nullptr;
    FrameEncoder* encoder = nullptr;
};

// The camera names ("Front", "Interior", "Rear") and the word "converting" of the status
// text.
struct AviExportTexts {
    std::array<std::string, 3> cameraNames{"Front", "Interior", "Rear"};
    std::string converting = "converting";

    // The texts of keys "FrontView", "InteriorView", "RearView" and "Converting".
    static AviExportTexts fromTable(const LanguageTable& texts);
};

class AviExportWorker {
  public:
    AviExportWorker(AviExportRequest request, std::array<AviExportCamera, 3> cameras,
                    AudioSecondSource* audio, AviExportTexts texts = {});

    // Writer limits (the RIFF segment size and the free disk space seams).
    void setWriterLimits(AviWriter::Limits limits) { limits_ = limits; }

    // Runs on the calling thread; hands kExportFailed, kExportCancelled or kExportDone
    // to host.finished and returns it.
    int run(WorkerHost& host);

    // The file of a camera: folder/base_tag.avi.
    std::string pathFor(int camera) const;
    // The rate a camera is written at: the chosen rate, not above the camera's own
    // (rounded) frame rate, at least 1.
    static int rateFor(int chosenRate, float cameraRate);
    // The file and the reason of a failed export.
    const FileError& error() const { return error_; }

  private:
    enum class Outcome { Done, Failed, Cancelled };
    Outcome exportCamera(int camera, WorkerHost& host);
    Outcome failed(int camera, const AviWriter& writer);
    int finish(WorkerHost& host, int code);

    AviExportRequest request_;
    std::array<AviExportCamera, 3> cameras_;
    AudioSecondSource* audio_;
    AviExportTexts texts_;
    AviWriter::Limits limits_;
    SourceHashes hashes_;  // the audio files are hashed once for every camera
    FileError error_;
    RedactionPlan redaction_;
};

}  // namespace dl
