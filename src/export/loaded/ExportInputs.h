#pragma once
// The video exports' inputs over loaded content: per camera its frames, with a decoder and
// an encoder of its own, and the drive's audio by the second. Built from a loaded drive or
// from a log span's preview files; what it reads must outlive it.
//
//   ExportInputs inputs = ExportInputs::ofDrive(drive);
//   AviExportWorker worker(request, inputs.aviCameras(), inputs.audio());

#include <array>
#include <memory>
#include <vector>

#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "export/RecordingSources.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

class ExportInputs {
  public:
    using CameraFiles = std::array<std::vector<const CInfoVdxFile*>, 3>;

    // The channels and audio track of a drive.
    static ExportInputs ofDrive(CDriveRecInfo& drive);
    // Given files per camera (in time order) and audio files (may be empty).
    static ExportInputs ofFiles(const CameraFiles& cameras,
                                const std::vector<const CInfoAdxFile*>& audio);

    bool hasCamera(int camera) const;
    CameraFrameSource& frames(int camera) { return vdxFrames(camera); }
    VdxCameraFrames& vdxFrames(int camera);
    FrameDecoder& decoder(int camera);
    FrameEncoder& encoder(int camera);
    // The audio source; null when there is no audio.
    AudioSecondSource* audio() { return audio_.get(); }
    std::array<AviExportCamera, 3> aviCameras();
    // The event kind of the recording (its first camera's first file; 0 for normal ones).
    int eventKind() const;
    // The largest frame rate among the cameras' first files (1 without cameras).
    float largestFrameRate() const;
    // First and last frame times over all cameras (play milliseconds; 0 without frames).
    int64_t firstMs() const { return firstMs_; }
    int64_t lastMs() const { return lastMs_; }
    // The card files a stretch of the chosen cameras (1 front, 2 interior, 4 rear) is read
    // from: each camera's index and data files whose frames meet [startMs, endMs] (with the
    // file the stretch starts in), and the audio files of the stretch.
    std::vector<std::string> sourceFiles(int cameraBits, int64_t startMs, int64_t endMs) const;

  private:
    struct Camera {
        explicit Camera(std::vector<const CInfoVdxFile*> files) : files(files), frames(files) {}
        std::vector<const CInfoVdxFile*> files;
        VdxCameraFrames frames;
        CCodecMpeg4 mpeg4;
        CCodecJpg jpeg;
        Mpeg4FrameDecoder mpeg4Decoder{mpeg4};
        JpegFrameDecoder jpegDecoder{jpeg};
        JpegFrameEncoder encoder{jpeg};
        float frameRate = 1;
        int eventKind = 0;
    };
    void addCamera(int camera, const std::vector<const CInfoVdxFile*>& files);

    std::array<std::unique_ptr<Camera>, 3> cameras_;
    std::unique_ptr<AdxAudioSeconds> audio_;
    std::vector<const CInfoAdxFile*> audioFiles_;
    int64_t firstMs_ = 0;
    int64_t lastMs_ = 0;
};

// Each chosen camera's sources for its own AVI file: its files and the audio files.
std::array<std::vector<std::string>, 3> aviSourceFiles(const ExportInputs& inputs, int cameraBits,
                                                       int64_t startMs, int64_t endMs);

}  // namespace dl
