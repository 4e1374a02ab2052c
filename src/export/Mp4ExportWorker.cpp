#include "export/Mp4ExportWorker.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "codec/FrameRecord.h"
#include "codec/G711Decoder.h"
#include "export/CameraTrackPictures.h"
#include "export/ExportNote.h"
#include "export/SourceHashes.h"

namespace dl {

namespace {

// A camera whose last frame is older than this shows a blank cell (a gap in the recording).
constexpr int64_t kStaleMs = 2000;
constexpr int kSamplesPerSecond = Mp4Writer::kInputSampleRate;

}  // namespace

// One camera's walk through its frames: every frame up to an output time is taken (MPEG-4
// frames decoded in order, since predicted frames need their references; a JPEG frame only
// when it is shown), and the last one taken is the camera's picture.
struct Mp4ExportWorker::CameraWalk {
    int camera = 0;
    AviExportCamera inputs;
    TimeCorrection correction;
    bool decodeEveryFrame = true;
    CameraFrame next;
    bool hasNext = false;

    bool taken = false;  // a frame has been taken
    int64_t takenMs = 0;
    CameraView view;
    std::string record;
    PictureSize stored;
    bool decoded = false;
    bool decodePending = false;
    // The camera's followed regions, followed in the pictures as they are decoded.
    RedactionPlan::Following following;
    int64_t endMs = 0;  // the stretch's last millisecond

    void start(int64_t startMs) {
        inputs.frames->rewind(startMs);
        hasNext = inputs.frames->next(next);
    }

    void advanceTo(int64_t timeMs) {
        while (hasNext && next.timeMs <= timeMs) {
            take(next);
            hasNext = inputs.frames->next(next);
            if (!following.empty()) follow(hasNext ? next.timeMs : std::max(endMs, takenMs) + 1);
        }
    }

    // The picture taken last, shown until untilMs, to the followers.
    void follow(int64_t untilMs) {
        if (!decoded) return;
        PictureSize shown = shownPictureSize(stored);
        const uint8_t* bgr = shown.height != stored.height ? inputs.decoder->lineDoubled()
                                                           : inputs.decoder->picture();
        if (bgr)
            following.add({takenMs, bgr, shown.width, shown.height, size_t(stored.width) * 3},
                          untilMs);
    }

    void take(const CameraFrame& frame) {
        taken = true;
        takenMs = frame.timeMs;
        view.frame = frame.info ? *frame.info : FRAMEINFOVIDEO{};
        if (!frame.info) view.frame.time = frame.time;
        view.frame.time = correction.apply(view.frame.time);
        view.frameIndex = frame.frameIndex;
        view.frameCount = frame.frameCount;
        decoded = decodePending = false;
        if (!inputs.frames->readRecord(record)) return;
        stored =
            pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(record.data()), record.size());
        if (decodeEveryFrame)
            decoded = inputs.decoder->decode(record, stored.width, stored.height);
        else
            decodePending = true;
    }

    // The picture at timeMs: as planar 4:2:0 when the decoder has it and it fills the cell,
    // else as BGR.
    const CameraView& viewAt(int64_t timeMs, const CanvasRect& cell) {
        view.camera = camera;
        view.bgr = nullptr;
        view.planes = nullptr;
        if (!taken || timeMs - takenMs > kStaleMs) return view;
        if (decodePending) {
            decoded = inputs.decoder->decode(record, stored.width, stored.height);
            decodePending = false;
        }
        if (!decoded) return view;
        PictureSize shown = shownPictureSize(stored);
        view.width = shown.width;
        view.height = shown.height;
        view.storedHeight = stored.height;
        if (shown.width == cell.width && shown.height == cell.height)
            view.planes = inputs.decoder->planes();
        if (!view.planes)
            view.bgr = shown.height != stored.height ? inputs.decoder->lineDoubled()
                                                     : inputs.decoder->picture();
        return view;
    }
};

int crfForQuality(int qualityPercent) {
    return std::clamp(int(std::lround(51 - 0.4 * qualityPercent)), 0, 51);
}

int64_t recordingEndMs(int64_t lastFrameMs, float frameRate) {
    int64_t intervalMs = frameRate > 0 ? int64_t(std::ceil(1000.0 / frameRate)) : 1000;
    return lastFrameMs + intervalMs - 1;
}

Mp4ExportWorker::Mp4ExportWorker(Mp4ExportRequest request, std::array<AviExportCamera, 3> cameras,
                                 AudioSecondSource* audio, FrameComposer& composer, int eventKind)
    : request_(std::move(request)),
      cameras_(cameras),
      audio_(audio),
      composer_(composer),
      eventKind_(eventKind) {}

std::vector<int> Mp4ExportWorker::composedCameras() const {
    std::vector<int> chosen;
    for (int camera = 0; camera < 3; ++camera) {
        const AviExportCamera& inputs = cameras_[size_t(camera)];
        if ((request_.cameraBits & (1 << camera)) && inputs.frames && inputs.decoder)
            chosen.push_back(camera);
    }
    return chosen;
}

bool Mp4ExportWorker::prepare() {
    std::vector<int> cameras = composedCameras();
    if (cameras.empty()) {
        error_ = {request_.path, "no chosen camera has frames"};
        return false;
    }
    int cellWidth = 0, cellHeight = 0;
    float fastest = 1;
    for (int camera : cameras) {
        CameraFrameSource& frames = *cameras_[size_t(camera)].frames;
        PictureSize shown = cameraPictureSize(frames).value_or(shownPictureSize(PictureSize{}));
        cellWidth = std::max(cellWidth, shown.width);
        cellHeight = std::max(cellHeight, shown.height);
        fastest = std::max(fastest, frames.frameRate());
    }
    rate_ = request_.rate > 0 ? request_.rate : std::clamp(int(std::lround(fastest)), 1, 60);
    canvas_ = mp4Canvas(request_.layout, cameras, cellWidth, cellHeight, request_.grid);
    return true;
}

int Mp4ExportWorker::finish(WorkerHost& host, int code) {
    host.setProgressPos(0);
    host.setStatusText("");
    host.finished(code);
    return code;
}

namespace {

// The drive's sound as 8 kHz samples, second by second, silence where there is none.
class SoundTrack {
  public:
    SoundTrack(AudioSecondSource* audio, int64_t startMs) : audio_(audio), startMs_(startMs) {}

    // Hands the writer the samples up to sampleCount (from the stretch's start).
    bool writeUpTo(int64_t sampleCount, Mp4Writer& writer) {
        while (written_ < sampleCount) {
            int64_t second = written_ / kSamplesPerSecond;
            if (second != loadedSecond_) load(second);
            size_t offset = size_t(written_ % kSamplesPerSecond);
            size_t count = size_t(
                std::min<int64_t>(kSamplesPerSecond - int64_t(offset), sampleCount - written_));
            if (!writer.writeAudio(samples_.data() + offset, count)) return false;
            written_ += int64_t(count);
        }
        return true;
    }

  private:
    void load(int64_t second) {
        loadedSecond_ = second;
        samples_.assign(kSamplesPerSecond, 0);
        std::string alaw;
        if (!audio_ || !audio_->secondAt(startMs_ + second * 1000, alaw)) return;
        size_t count = std::min<size_t>(alaw.size(), kSamplesPerSecond);
        const int16_t* decoded = g711_.Decode(reinterpret_cast<const uint8_t*>(alaw.data()), count);
        std::copy(decoded, decoded + count, samples_.begin());
    }

    AudioSecondSource* audio_;
    int64_t startMs_;
    G711Decoder g711_;
    std::vector<int16_t> samples_;
    int64_t loadedSecond_ = -1;
    int64_t written_ = 0;
};

}  // namespace

// The cameras' frames up to timeMs are read and decoded side by side: each walk has frames
// and a decoder of its own.
void Mp4ExportWorker::advanceAll(std::vector<CameraWalk>& walks, int64_t timeMs) {
    std::vector<std::future<void>> others;
    for (size_t i = 1; i < walks.size(); ++i)
        others.push_back(
            std::async(std::launch::async, [&walks, i, timeMs] { walks[i].advanceTo(timeMs); }));
    if (!walks.empty()) walks[0].advanceTo(timeMs);
    for (std::future<void>& other : others)
        other.get();
}

int Mp4ExportWorker::run(WorkerHost& host) {
    framesWritten_ = 0;
    error_ = {};
    if (request_.endMs < request_.startMs || !prepare()) {
        if (error_.empty()) error_ = {request_.path, "the stretch is empty"};
        return finish(host, kExportFailed);
    }
    redaction_ = RedactionPlan(request_.redactTracks, request_.redactStyle);
    int64_t spanMs = request_.endMs - request_.startMs + 1;
    int64_t frameCount = std::max<int64_t>(1, (spanMs * rate_ + 500) / 1000);
    host.setProgressRange(0, int(spanMs / 1000 + 1));

    Mp4Writer writer;
    Mp4Settings settings{.width = canvas_.width,
                         .height = canvas_.height,
                         .framesPerSecond = rate_,
                         .audio = true,
                         .preset = request_.preset,
                         .crf = request_.crf,
                         .metadata = request_.metadata};
    if (!writer.open(request_.path, settings)) {
        error_ = writer.error();
        return finish(host, kExportFailed);
    }
    std::vector<CameraWalk> walks;
    for (int camera : composedCameras()) {
        CameraWalk walk;
        walk.camera = camera;
        walk.inputs = cameras_[size_t(camera)];
        walk.correction = request_.timeCorrection;
        walk.view.eventKind = eventKind_;
        walk.view.hidePositionAndTime = request_.hidePositionAndTime;
        walk.endMs = request_.endMs;
        // The regions are followed in the pictures the export decodes anyway: from the
        // first key when it lies before the stretch, and in every picture.
        std::optional<int64_t> followFrom = redaction_.followStartMs(camera);
        if (followFrom && *followFrom <= request_.endMs)
            walk.following = redaction_.startFollowing(camera);
        walk.decodeEveryFrame =
            walk.inputs.frames->codecKind() != CodecKind::Jpeg || !walk.following.empty();
        walk.start(std::min(request_.startMs, followFrom.value_or(request_.startMs)));
        walks.push_back(std::move(walk));
    }

    // A frame shows at an output time it precedes by up to half an output frame (frame times
    // are cut to whole milliseconds and the camera's clock wanders).
    int64_t earlyMs = 500 / rate_;
    std::vector<CameraView> views(walks.size());
    SoundTrack sound(audio_, request_.startMs);
    for (int64_t frame = 0; frame < frameCount; ++frame) {
        if (host.cancelRequested()) {
            writer.abandon();
            return finish(host, kExportCancelled);
        }
        int64_t timeMs = request_.startMs + frame * 1000 / rate_;
        advanceAll(walks, timeMs + earlyMs);
        for (size_t i = 0; i < walks.size(); ++i) {
            views[i] = walks[i].viewAt(timeMs, canvas_.cells[i].rect);
            if (views[i].planes || views[i].bgr) {
                views[i].redactions = redaction_.regionsAt(walks[i].camera, walks[i].takenMs);
                views[i].redactStyle = redaction_.style();
            }
        }
        YuvFrame picture = writer.frameToDraw();
        if (picture.y) composer_.compose(canvas_, views, picture);
        if (!picture.y || !writer.writeFrame() ||
            !sound.writeUpTo((frame + 1) * kSamplesPerSecond / rate_, writer)) {
            error_ = writer.error();
            return finish(host, kExportFailed);
        }
        ++framesWritten_;
        host.setProgressPos(int((timeMs - request_.startMs) / 1000 + 1));
    }
    for (CameraWalk& walk : walks)
        walk.following.finish(std::max(request_.endMs, walk.takenMs) + 1);
    // The note lists the regions as followed: the file's index, written by close, holds it.
    if (std::string comment = exportNoteText(
            {.sources = SourceHashes().of(request_.sourceFiles),
             .hidden = redaction_.summary(request_.startMs, request_.endMs, request_.cameraBits),
             .style = redaction_.style(),
             .timeCorrection = request_.timeCorrection,
             .startMs = request_.startMs,
             .hidePositionAndTime = request_.hidePositionAndTime});
        !comment.empty())
        writer.setMetadata("comment", comment);
    if (!writer.close()) {
        error_ = writer.error();
        return finish(host, kExportFailed);
    }
    return finish(host, kExportDone);
}

}  // namespace dl
