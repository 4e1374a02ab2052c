/*
 * Exports each chosen camera to its own AVI file, one camera after another. run builds the
 * redaction plan, passes over cameras that are not chosen or lack a source, decoder or encoder,
 * and stops at the first failure or cancel. exportCamera follows the regions to hide, takes the
 * picture size from the first record, and opens an AviWriter whose comment lists the sources and
 * hidden stretches. It then hands the frames to a CameraPass, which decodes them, writes one
 * picture per rate step with empty slots between, and interleaves the audio seconds as recording
 * time advances.
 */
#include "export/AviExportWorker.h"

#include <algorithm>
#include <cmath>

#include "app/LanguageTable.h"
#include "codec/FrameRecord.h"
#include "export/CameraTrackPictures.h"
#include "export/ExportMessages.h"
#include "export/ExportNote.h"
#include "export/FrameSteps.h"
#include "export/SourceHashes.h"
#include "platform/FileSearch.h"
#include "redact/Obscure.h"

namespace dl {

AviExportTexts AviExportTexts::fromTable(const LanguageTable& texts) {
    AviExportTexts result;
    // Camera indexes 0 to 2 take their names through channelName.
    for (size_t camera = 0; camera < 3; ++camera)
        result.cameraNames[camera] = channelName(int(camera), texts);
    result.converting = texts.text("GUI", "Converting", result.converting);
    return result;
}

namespace {

// One camera's pass over its frames: picks a picture per step of the rate, fills the
// steps without a new picture with empty slots, and writes a second of audio whenever the
// recording time enters the next second of the stretch.
class CameraPass {
  public:
    CameraPass(const AviExportRequest& request, const AviExportCamera& camera, int cameraIndex,
               const RedactionPlan& redaction, AudioSecondSource* audio, AviWriter& writer,
               int rate)
        : request_(request),
          camera_(camera),
          cameraIndex_(cameraIndex),
          redaction_(redaction),
          audio_(audio),
          writer_(writer),
          steps_(request.startMs, request.endMs, rate, camera.frames->frameRate()) {}

    void setPictureSize(int width, int height, bool doubled) {
        width_ = width;
        height_ = height;
        doubled_ = doubled;
    }

    // Walks the frames up to the end time; false when cancelled.
    bool run(WorkerHost& host) {
        CameraFrameSource& frames = *camera_.frames;
        // Rewinding can yield frames before the start; takeFrame only decodes those, and the
        // progress guard below leaves them out.
        frames.rewind(request_.startMs);
        CameraFrame frame;
        while (frames.next(frame)) {
            if (host.cancelRequested()) return false;
            // A frame past the end, or a writer that has already failed, ends the walk without a
            // cancel, so the later Close reports the failure.
            if (frame.timeMs > request_.endMs || !writer_.ok()) break;
            takeFrame(frame);
            if (frame.timeMs >= request_.startMs)
                host.setProgressPos(int((frame.timeMs - request_.startMs) / 1000 + 1));
        }
        // Checked again after the loop, so a cancel that arrives as the last frame is read still
        // returns false.
        return !host.cancelRequested();
    }

  private:
    void takeFrame(const CameraFrame& frame) {
        bool inStretch = frame.timeMs >= request_.startMs;
        int64_t step = steps_.stepFor(frame.timeMs);
        bool wanted = step != FrameSteps::kNone;
        // Predicted MPEG-4 frames need every frame before them decoded.
        bool decodeAll = camera_.frames->codecKind() == CodecKind::Mpeg4;
        bool decoded = false;
        // decoded stays false when the record can't be read or decoding fails, and writePicture
        // then writes an empty slot in its place.
        if (wanted || decodeAll)
            decoded = camera_.frames->readRecord(record_) &&
                      camera_.decoder->decode(record_, width_, height_);
        // Frames before the start only feed the decoder; they write neither audio nor video.
        if (!inStretch) return;
        // Audio is brought up to this frame's time before its picture is written.
        writeAudioUpTo(frame.timeMs);
        if (!wanted) return;
        // Steps from steps_.next() up to step - 1 got no picture, and each gets an empty slot. If
        // next() gives 4 and step is 7, three slots are skipped before the picture at step 7.
        for (int64_t empty = steps_.next(); empty < step; ++empty)
            writer_.SkipVideo();
        writePicture(decoded, frame.timeMs);
        steps_.fill(step);
    }

    void writePicture(bool decoded, int64_t frameMs) {
        // A line-doubled picture has twice the decoded height, and that doubled height is what the
        // writer was opened with.
        int outHeight = doubled_ ? 2 * height_ : height_;
        const uint8_t* picture = nullptr;
        if (decoded)
            picture = doubled_ ? camera_.decoder->lineDoubled() : camera_.decoder->picture();
        // Regions to hide are made unreadable in a copy of the decoded picture.
        std::vector<RedactRegion> regions = redaction_.regionsAt(cameraIndex_, frameMs);
        // The copy is made only when there are regions to hide, so the decoder's own buffer is
        // never changed. Rows are 3 bytes per pixel, which gives 2160 bytes for a width of 720.
        if (picture && !regions.empty()) {
            size_t rowBytes = size_t(width_) * 3;
            hidden_.assign(picture, picture + rowBytes * size_t(outHeight));
            for (const RedactRegion& region : regions)
                obscureBgr(hidden_.data(), rowBytes, width_, outHeight, region, redaction_.style());
            picture = hidden_.data();
        }
        FrameEncoder& encoder = *camera_.encoder;
        // The record's segments (a JPEG recording's time and position) go along unless hidden.
        static const std::string kNoSegments;
        // record_ holds the record last read for this frame; its bytes go to the encoder as the
        // segments.
        const std::string& segments = request_.hidePositionAndTime ? kNoSegments : record_;
        // A missing picture, a failed encode or a refused write each leave an empty slot instead,
        // so the video samples stay on the step grid.
        if (picture && encoder.encode(picture, width_, outHeight, request_.quality, segments) &&
            writer_.WriteVideo(encoder.data(), encoder.size(), encoder.keyFrame(), outHeight))
            return;
        writer_.SkipVideo();
    }

    void writeAudioUpTo(int64_t timeMs) {
        // Catches up one whole second at a time. A frame that arrives 3 s after the last audio
        // second writes three seconds at once. Once a write fails, audioWorks_ turns false and no
        // more audio is written in this pass.
        while (audioWorks_ && request_.startMs + audioSeconds_ * 1000 <= timeMs) {
            std::string second;
            int64_t secondStart = request_.startMs + audioSeconds_ * 1000;
            // Without an audio source, or without data for that second, WriteAudio gets no data
            // and writes a second of silence.
            bool have = audio_ != nullptr && audio_->secondAt(secondStart, second);
            audioWorks_ = have ? writer_.WriteAudio(second.data(), second.size())
                               : writer_.WriteAudio(nullptr, 0);
            ++audioSeconds_;
        }
    }

    const AviExportRequest& request_;
    const AviExportCamera& camera_;
    int cameraIndex_;
    const RedactionPlan& redaction_;
    std::vector<uint8_t> hidden_;
    AudioSecondSource* audio_;
    AviWriter& writer_;
    FrameSteps steps_;
    int width_ = 720;
    int height_ = 480;
    bool doubled_ = false;
    int64_t audioSeconds_ = 0;
    bool audioWorks_ = true;
    std::string record_;
};

}  // namespace

AviExportWorker::AviExportWorker(AviExportRequest request, std::array<AviExportCamera, 3> cameras,
                                 AudioSecondSource* audio, AviExportTexts texts)
    : request_(std::move(request)), cameras_(cameras), audio_(audio), texts_(std::move(texts)) {}

std::string AviExportWorker::pathFor(int camera) const {
    return joinPath(request_.folder, request_.baseName + "_" + cameraFileTag(camera) + ".avi");
}

int AviExportWorker::rateFor(int chosenRate, float cameraRate) {
    // A chosen rate of 30 with a camera at 14.6 fps gives 15. A camera at 0.3 rounds to 0 and is
    // raised to 1.
    int own = std::max(1, int(std::lround(cameraRate)));
    return std::max(1, std::min(chosenRate, own));
}

int AviExportWorker::finish(WorkerHost& host, int code) {
    // Progress and status are cleared before the host is told the result.
    host.setProgressPos(0);
    host.setStatusText("");
    host.finished(code);
    return code;
}

AviExportWorker::Outcome AviExportWorker::exportCamera(int camera, WorkerHost& host) {
    const AviExportCamera& inputs = cameras_[size_t(camera)];
    // Following the regions may end in a cancel; then nothing is opened for this camera.
    if (!followRegions(redaction_, {{camera, inputs.frames, inputs.decoder}}, request_.endMs, host))
        return Outcome::Cancelled;
    host.setProgressRange(0, int((request_.endMs - request_.startMs) / 1000 + 1));
    host.setStatusText(texts_.cameraNames[size_t(camera)] + " / " + texts_.converting);
    PictureSize size;
    std::string first;
    // Without a first record, the size stays default-constructed.
    if (inputs.frames->firstRecord(first))
        size = pictureSizeOfRecord(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    // Pictures more than twice as wide as they are tall are line-doubled: 720×240 is written as
    // 720×480.
    bool doubled = size.height * 2 < size.width;
    int rate = rateFor(request_.rate, inputs.frames->frameRate());

    AviWriter writer(limits_);
    std::vector<RedactionSummary> hidden;
    // Only this camera's hidden stretches go into its file's comment.
    for (const RedactionSummary& entry : redaction_.summary(request_.startMs, request_.endMs))
        if (entry.camera == camera) hidden.push_back(entry);
    writer.setComment(exportNoteText({.sources = hashes_.of(request_.sourceFiles[size_t(camera)]),
                                      .hidden = hidden,
                                      .style = redaction_.style(),
                                      .timeCorrection = request_.timeCorrection,
                                      .startMs = request_.startMs,
                                      .hidePositionAndTime = request_.hidePositionAndTime}));
    int outHeight = doubled ? 2 * size.height : size.height;
    // Opened with audio and without a text stream.
    if (!writer.Open(pathFor(camera), request_.codec, true, false, size.width, outHeight,
                     float(rate)))
        return failed(camera, writer);
    CameraPass pass(request_, inputs, camera, redaction_, audio_, writer, rate);
    pass.setPictureSize(size.width, size.height, doubled);
    if (!pass.run(host)) {
        // A cancel drops the partial file; files of earlier cameras stay.
        writer.Abandon();
        return Outcome::Cancelled;
    }
    return writer.Close() ? Outcome::Done : failed(camera, writer);
}

AviExportWorker::Outcome AviExportWorker::failed(int camera, const AviWriter& writer) {
    error_ = writer.error();
    // Open refuses an unusable size or rate before any file exists, so the writer has no error to
    // report; the path and a general reason stand in.
    if (error_.empty()) error_ = {pathFor(camera), "the picture size or rate is not usable"};
    return Outcome::Failed;
}

int AviExportWorker::run(WorkerHost& host) {
    // The plan is rebuilt from the request on every run.
    redaction_ = RedactionPlan(request_.redactTracks, request_.redactStyle);
    host.setProgressRange(0, int((request_.endMs - request_.startMs) / 1000 + 1));
    for (int camera = 0; camera < 3 && !host.cancelRequested(); ++camera) {
        const AviExportCamera& inputs = cameras_[size_t(camera)];
        bool chosen = (request_.cameraBits & (1 << camera)) != 0;
        if (!chosen || !inputs.frames || !inputs.decoder || !inputs.encoder) continue;
        Outcome outcome = exportCamera(camera, host);
        // A failure ends the run at once, so later cameras are not exported.
        if (outcome == Outcome::Failed) return finish(host, kExportFailed);
        // A cancel leaves the loop, and finish then reports kExportCancelled.
        if (outcome == Outcome::Cancelled) break;
    }
    return finish(host, host.cancelRequested() ? kExportCancelled : kExportDone);
}

}  // namespace dl
