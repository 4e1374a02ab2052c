#pragma once
// The still export's conversion of a stretch of one camera ("Selected Images"): from the
// start time, one picture per step of the chosen rate is decoded, encoded as JPEG (keeping
// the source frame's segments, so the still carries the recorder's frame header) and saved
// under the still file name. Frames that cannot be read or decoded are skipped.

#include <string>

#include "export/ExportMessages.h"
#include "export/ExportSources.h"
#include "export/SourceHashes.h"
#include "formats/LogClock.h"
#include "platform/SystemTime.h"
#include "platform/WorkerHost.h"
#include "redact/RedactionPlan.h"

namespace dl {

// "folder/YYYY.MM.DD. hh.mm.ss.cc_tag.jpg": the frame's time with hundredths of a second
// and the camera's tag ("cam1", "cam2", "rear"); note the blank after the day's dot.
std::string stillFileName(const std::string& folder, const SYSTEMTIME& time, int camera);
// "folder/still_NNNN_tag.jpg": the still's number in its stretch (from 1) instead of its
// time, for stills that hide position and time.
std::string timelessStillFileName(const std::string& folder, int number, int camera);

struct StillRequest {
    std::string folder;
    int camera = 0;  // 0 front, 1 interior, 2 rear
    int64_t startMs = 0;
    int64_t endMs = 0;  // last millisecond of the stretch
    int rate = 1;       // stills per second
    int quality = 80;
    TimeCorrection timeCorrection;  // the stills' names carry the corrected time
    // Regions to hide (the camera's); each still's comment lists those it hides.
    RedactTracks redactTracks{};
    RedactStyle redactStyle = RedactStyle::Blur;
    // "Hide position and time": the stills are numbered instead of named by their time,
    // carry none of the source frame's segments, and their comment names the source files
    // by folder only and counts the hidden stretches from the start.
    bool hidePositionAndTime = false;
};

class StillConversionWorker {
  public:
    StillConversionWorker(StillRequest request, CameraFrameSource& frames, FrameDecoder& decoder,
                          FrameEncoder& encoder);

    // Runs on the calling thread; hands kExportFailed (a still could not be saved),
    // kExportCancelled or kExportDone to host.finished and returns it.
    int run(WorkerHost& host);

    int stillsWritten() const { return written_; }
    // The still that could not be written and the reason; the stills written before it are
    // whole files and stay.
    const FileError& error() const { return error_; }

  private:
    bool saveStill(const CameraFrame& frame, int width, int height, bool doubled);

    StillRequest request_;
    CameraFrameSource& frames_;
    FrameDecoder& decoder_;
    FrameEncoder& encoder_;
    std::string record_;
    int written_ = 0;
    SourceHashes hashes_;
    FileError error_;
    RedactionPlan redaction_;
    std::vector<uint8_t> hidden_;
};

}  // namespace dl
