/*
 * Collects the video and audio files of a loaded drive for the export workers. ofDrive gathers the
 * file pointers per camera and passes them to ofFiles, which keeps, for each camera, only the
 * files that have frames, together with a frame source, decoders and an encoder. Per-camera
 * accessors, the AVI camera set and the source-file lists all read that state. A camera whose
 * files all lack frames stays null and is skipped everywhere.
 */
#include "export/loaded/ExportInputs.h"

#include <algorithm>

#include "formats/RecorderTime.h"

namespace dl {

ExportInputs ExportInputs::ofDrive(CDriveRecInfo& drive) {
    CameraFiles cameras;
    // The pointers refer to the drive's own files, so the drive must outlive the inputs.
    for (int camera = 0; camera < CDriveRecInfo::kChannels; ++camera) {
        const CDriveRecChannel& channel = drive.channel(camera);
        for (int file = 0; file < channel.fileCount(); ++file)
            cameras[size_t(camera)].push_back(&channel.file(file));
    }
    std::vector<const CInfoAdxFile*> audio;
    const CAudioTrack& track = drive.audio();
    for (int file = 0; file < track.fileCount(); ++file)
        audio.push_back(&track.file(file));
    return ofFiles(cameras, audio);
}

ExportInputs ExportInputs::ofFiles(const CameraFiles& cameras,
                                   const std::vector<const CInfoAdxFile*>& audio) {
    ExportInputs inputs;
    for (int camera = 0; camera < 3; ++camera)
        inputs.addCamera(camera, cameras[size_t(camera)]);
    // The audio reader exists only when there are audio files; the list of audio files is kept
    // either way for sourceFiles.
    if (!audio.empty()) inputs.audio_ = std::make_unique<AdxAudioSeconds>(audio);
    inputs.audioFiles_ = audio;
    return inputs;
}

void ExportInputs::addCamera(int camera, const std::vector<const CInfoVdxFile*>& files) {
    std::vector<const CInfoVdxFile*> withFrames;
    for (const CInfoVdxFile* file : files)
        if (file && file->frameCount() > 0) withFrames.push_back(file);
    if (withFrames.empty()) return;
    // The span assumes the files are in time order: the start comes from the first file and the
    // end from the last.
    const int64_t first = TimeToMillis(withFrames.front()->GetFirstTime());
    const int64_t last = TimeToMillis(withFrames.back()->GetLastTime());
    // A firstMs_ of 0 is taken as "not set yet", so the first camera added sets it and later
    // cameras can only lower it.
    firstMs_ = firstMs_ == 0 ? first : std::min(firstMs_, first);
    lastMs_ = std::max(lastMs_, last);
    auto entry = std::make_unique<Camera>(withFrames);
    // The frame rate and event kind are taken from the camera's first file with frames.
    entry->frameRate = withFrames.front()->GetFrameRate();
    entry->eventKind = withFrames.front()->eventKind();
    cameras_[size_t(camera)] = std::move(entry);
}

bool ExportInputs::hasCamera(int camera) const {
    return camera >= 0 && camera < 3 && cameras_[size_t(camera)] != nullptr;
}

VdxCameraFrames& ExportInputs::vdxFrames(int camera) {
    return cameras_.at(size_t(camera))->frames;
}

FrameDecoder& ExportInputs::decoder(int camera) {
    Camera& entry = *cameras_.at(size_t(camera));
    return decoderFor(entry.frames.codecKind(), entry.jpegDecoder, entry.mpeg4Decoder);
}

FrameEncoder& ExportInputs::encoder(int camera) {
    return cameras_.at(size_t(camera))->encoder;
}

std::array<AviExportCamera, 3> ExportInputs::aviCameras() {
    std::array<AviExportCamera, 3> cameras;
    for (int camera = 0; camera < 3; ++camera)
        if (hasCamera(camera))
            cameras[size_t(camera)] = {&frames(camera), &decoder(camera), &encoder(camera)};
    return cameras;
}

// The event kind of the lowest-numbered camera present; 0 when there is none.
int ExportInputs::eventKind() const {
    for (const auto& camera : cameras_)
        if (camera) return camera->eventKind;
    return 0;
}

float ExportInputs::largestFrameRate() const {
    // Starts at 1, so the result is never below one frame per second, even with no cameras.
    float rate = 1.0f;
    for (const auto& camera : cameras_)
        if (camera) rate = std::max(rate, camera->frameRate);
    return rate;
}

namespace {

// The files of a time-ordered list whose span [first, last] meets [startMs, endMs], with the
// last file that starts at or before startMs.
template <typename File, typename Span>
std::vector<const File*> filesMeeting(const std::vector<const File*>& files, int64_t startMs,
                                      int64_t endMs, Span span) {
    // Example: with spans [0,10] and [20,30], startMs 15 and endMs 25, only [20,30] meets the
    // range; [0,10] is the last file starting at or before 15, so it is put in front of it.
    std::vector<const File*> met;
    const File* startsBefore = nullptr;
    for (const File* file : files) {
        // Skipping empty files here also means the span functions never see a file with no frames.
        if (!file || file->frameCount() == 0) continue;
        auto [first, last] = span(*file);
        if (first <= startMs) startsBefore = file;
        if (first <= endMs && last >= startMs) met.push_back(file);
    }
    if (startsBefore && std::find(met.begin(), met.end(), startsBefore) == met.end())
        met.insert(met.begin(), startsBefore);
    return met;
}

}  // namespace

std::vector<std::string> ExportInputs::sourceFiles(int cameraBits, int64_t startMs,
                                                   int64_t endMs) const {
    std::vector<std::string> paths;
    auto videoSpan = [](const CInfoVdxFile& file) {
        return std::pair{TimeToMillis(file.GetFirstTime()), TimeToMillis(file.GetLastTime())};
    };
    for (int camera = 0; camera < 3; ++camera) {
        // A camera counts only when its bit is set and it has files with frames.
        if (!(cameraBits & (1 << camera)) || !hasCamera(camera)) continue;
        for (const CInfoVdxFile* file :
             filesMeeting(cameras_[size_t(camera)]->files, startMs, endMs, videoSpan)) {
            // Each file adds two paths: its index file, then its data file.
            paths.push_back(file->path());
            paths.push_back(file->GetDataPath());
        }
    }
    // The audio span uses the first and last frame times, which is valid because filesMeeting has
    // already skipped files with no frames.
    auto audioSpan = [](const CInfoAdxFile& file) {
        return std::pair{TimeToMillis(file.frames().front().time),
                         TimeToMillis(file.frames().back().time)};
    };
    // The audio files are added whatever cameraBits holds.
    for (const CInfoAdxFile* file : filesMeeting(audioFiles_, startMs, endMs, audioSpan)) {
        paths.push_back(file->path());
        paths.push_back(file->GetDataPath());
    }
    return paths;
}

std::array<std::vector<std::string>, 3> aviSourceFiles(const ExportInputs& inputs, int cameraBits,
                                                       int64_t startMs, int64_t endMs) {
    std::array<std::vector<std::string>, 3> files;
    for (int camera = 0; camera < 3; ++camera)
        if (cameraBits & (1 << camera))
            files[size_t(camera)] = inputs.sourceFiles(1 << camera, startMs, endMs);
    return files;
}

}  // namespace dl
