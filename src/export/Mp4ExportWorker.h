#pragma once
// The MP4 export's worker: a stretch of the recording as one H.264/AAC file with the chosen
// cameras composed into one picture and the overlay burned in. Output frames follow one
// another at a constant rate; each shows every camera's last frame at or before its time
// (a camera without a frame within two seconds shows a blank, labelled cell). The drive's
// sound goes along, silence where there is none.
//
// Cancel and failure leave no file (an older file at the path stays untouched).

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "export/AviExportWorker.h"
#include "export/Mp4Composition.h"
#include "export/Mp4Writer.h"
#include "platform/WorkerHost.h"
#include "redact/RedactionPlan.h"

namespace dl {

struct Mp4ExportRequest {
    std::string path;
    int cameraBits = 7;  // 1 front, 2 interior, 4 rear
    int64_t startMs = 0;
    int64_t endMs = 0;  // the stretch's last millisecond: (end − start + 1) × rate frames, rounded
    Mp4Layout layout = Mp4Layout::Row;
    // What each cell of the grid shows (the grid layout only).
    CameraGrid grid{};
    int rate = 0;  // frames per second; 0: the chosen cameras' highest own rate
    std::string preset = "veryfast";
    int crf = 23;
    std::vector<std::pair<std::string, std::string>> metadata;
    // The card files read; the file's comment names them with their digests.
    std::vector<std::string> sourceFiles{};
    // The overlay's times pass through it; the comment says what was done to them.
    TimeCorrection timeCorrection{};
    // Regions to hide: followed through the cameras' pictures as the export decodes them;
    // the file's comment lists them.
    RedactTracks redactTracks{};
    RedactStyle redactStyle = RedactStyle::Blur;
    // "Hide position and time": no time stamp or position in the overlay, and the comment
    // names the source files by folder only (their names hold the recording's time).
    bool hidePositionAndTime = false;
};

// The last millisecond of a recording whose last frame starts at lastFrameMs: that frame is
// shown for one frame interval of the recording's rate.
int64_t recordingEndMs(int64_t lastFrameMs, float frameRate);

// The constant quality of an export quality of 10 to 100 %: 70 % gives libx264's default 23,
// 100 % gives 11 (nearly lossless to the eye), 10 % gives 47.
int crfForQuality(int qualityPercent);

class Mp4ExportWorker {
  public:
    // A camera's decoder picks its picture; its encoder is not used. The recording's event
    // kind names the event in the overlay.
    Mp4ExportWorker(Mp4ExportRequest request, std::array<AviExportCamera, 3> cameras,
                    AudioSecondSource* audio, FrameComposer& composer, int eventKind = 0);

    // Runs on the calling thread; hands kExportFailed, kExportCancelled or kExportDone to
    // host.finished and returns it. Progress is in seconds of the stretch.
    int run(WorkerHost& host);

    // The cameras that go into the picture: chosen and with frames.
    std::vector<int> composedCameras() const;
    const Mp4Canvas& canvas() const { return canvas_; }
    int rate() const { return rate_; }
    int framesWritten() const { return framesWritten_; }
    // The file and the reason of a failed export.
    const FileError& error() const { return error_; }
    // The regions hidden, with where the tracker lost any (after run).
    const RedactionPlan& redaction() const { return redaction_; }

  private:
    struct CameraWalk;
    static void advanceAll(std::vector<CameraWalk>& walks, int64_t timeMs);
    bool prepare();
    int finish(WorkerHost& host, int code);

    Mp4ExportRequest request_;
    std::array<AviExportCamera, 3> cameras_;
    AudioSecondSource* audio_;
    FrameComposer& composer_;
    int eventKind_;
    Mp4Canvas canvas_;
    int rate_ = 1;
    int framesWritten_ = 0;
    FileError error_;
    RedactionPlan redaction_;
};

}  // namespace dl
