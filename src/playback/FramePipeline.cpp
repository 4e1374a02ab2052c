/*
 * Routes each channel's current frame to its own decode worker and hands finished pictures to the
 * sink. request checks a FrameKey (drive, file, frame, options version, shape) against the last
 * request and calls planJob, which chooses the records to feed and records in fed_ what that
 * worker's decoder will have seen. The worker decodes on its own thread and calls wake.
 * presentPictures, on the session's thread, takes each finished frame; show stores it in shown_
 * and returns the previous buffer to the worker. requested_, blanked_ and serial_ are per-channel
 * state shared by the request, still and blank paths.
 */
#include "playback/FramePipeline.h"

#include "playback/CDriveRecInfo.h"

namespace dl {

FramePipeline::FramePipeline(const PlayPaceSource& pace, std::function<void()> wake) : pace_(pace) {
    // Every worker gets the same wake callback.
    for (int c = 0; c < kChannels; ++c)
        workers_[size_t(c)] = std::make_unique<ChannelDecodeWorker>(c, wake);
}

FramePipeline::~FramePipeline() = default;

void FramePipeline::setOptions(const PictureOptions& options) {
    // Only a change in deblock or deInterlace bumps optionsVersion_. Equal settings keep every key
    // valid, so a frame already shown is not decoded again.
    if (options.deblock == options_.deblock && options.deInterlace == options_.deInterlace) return;
    options_ = options;
    ++optionsVersion_;
}

DecodeJob FramePipeline::planJob(CDriveRecInfo& drive, int c, int fileIndex, int frameIndex) {
    const CDriveRecChannel& channel = drive.channel(c);
    const CInfoVdxFile& file = channel.file(fileIndex);
    const std::vector<FRAMEINFOVIDEO>& frames = file.frames();
    DecodeJob job;
    job.dataPath = file.GetDataPath();
    job.codecKind = file.codecKind();
    int from = frameIndex;
    // A type-3 MPEG-4 frame is decoded from earlier records, so planning walks back to the frame
    // it depends on.
    if (job.codecKind == CodecKind::Mpeg4 && frames[size_t(frameIndex)].frameType == 3) {
        int key = frameIndex;
        // The walk stops at the nearest frame of another type, or at frame 0.
        while (key > 0 && frames[size_t(key)].frameType == 3)
            --key;
        const Fed& fed = fed_[size_t(c)];
        // The job continues the worker's decoder when that decoder last fed a frame of the same
        // file between the key and the target. With key 10, fed 14 and target 17, records 15 to 17
        // are sent. With fed 20, sending starts again at 10.
        const bool continues =
            fed.dataPath == job.dataPath && fed.frame >= key && fed.frame < frameIndex;
        from = continues ? fed.frame + 1 : key;
    }
    for (int i = from; i <= frameIndex; ++i)
        job.records.push_back({frames[size_t(i)].offset, frames[size_t(i)].size});
    // A job is not self-contained when it starts on a type-3 frame, either by continuing from fed
    // or because the walk stopped on frame 0.
    job.selfContained = job.codecKind != CodecKind::Mpeg4 || frames[size_t(from)].frameType != 3;
    // fed_ is updated when the job is planned, so the next plan counts on this job being fed.
    if (job.codecKind == CodecKind::Mpeg4) fed_[size_t(c)] = {job.dataPath, frameIndex};
    job.options = options_;
    job.pace = pace_.playPace();
    job.frame = paneFrameOf(channel, fileIndex, frameIndex, drive.driveIndex());
    job.frame.eventName = eventNameOf(drive, job.frame, fileIndex, c);
    // The shape is left default here; request fills it in afterwards.
    job.key = {&drive, fileIndex, frameIndex, optionsVersion_, {}};
    // Serials rise by one per job on each channel, and presentBlank passes the latest one to the
    // worker.
    job.serial = ++serial_[size_t(c)];
    return job;
}

std::string FramePipeline::eventNameOf(const CDriveRecInfo& drive, const PaneFrame& frame,
                                       int fileIndex, int c) const {
    // The name is empty unless the drive is an event recording and a namer was set.
    if (drive.driveKind() != RecordingKind::Event || !eventName_) return {};
    // The frame's own triggerKind is used when it is nonzero; otherwise the file's eventKind is
    // used.
    const int kind = frame.frame.triggerKind ? frame.frame.triggerKind
                                             : drive.channel(c).file(fileIndex).eventKind();
    return eventName_(kind);
}

void FramePipeline::presentFrame(CDriveRecInfo& drive, int c, int toleranceMs) {
    // Without panes nothing is decoded until a picture is asked for (a still).
    if (sink_) request(drive, c, toleranceMs, sink_->pictureShape(c));
}

void FramePipeline::request(CDriveRecInfo& drive, int c, int toleranceMs, PictureShape shape) {
    const CDriveRecChannel& channel = drive.channel(c);
    const int file = channel.currentFile();
    const int frame = channel.currentFrameIndex();
    // A channel with no current file or frame goes blank instead.
    if (file < 0 || frame < 0) return presentBlank(c);
    const FrameKey key{&drive, file, frame, optionsVersion_, shape};
    // The same key means the frame is already on its way or shown, so nothing is queued.
    if (requested_[size_t(c)] == key) return;
    requested_[size_t(c)] = key;
    // Clearing the flag lets a later presentBlank blank the pane again.
    blanked_[size_t(c)] = false;
    DecodeJob job = planJob(drive, c, file, frame);
    job.shape = shape;
    job.key.shape = shape;
    job.frame.toleranceMs = toleranceMs;
    workers_[size_t(c)]->push(std::move(job));
}

void FramePipeline::presentStill(int c, const std::string& dataPath, CodecKind codecKind,
                                 const PaneFrame& frame) {
    DecodeJob job;
    job.dataPath = dataPath;
    job.codecKind = codecKind;
    job.records.push_back({frame.frame.offset, frame.frame.size});
    job.options = options_;
    // Without a sink the shape stays default, which gives native BGR24.
    if (sink_) job.shape = sink_->pictureShape(c);
    job.pace = pace_.playPace();
    job.frame = frame;
    job.frame.channel = c;
    job.serial = ++serial_[size_t(c)];
    // The worker's decoder leaves the drive's frames: the next predicted frame starts over.
    fed_[size_t(c)] = Fed{};
    // Forgetting the request makes the next drive frame be decoded anew, even if it matches the
    // key from before the still.
    requested_[size_t(c)].reset();
    blanked_[size_t(c)] = false;
    workers_[size_t(c)]->push(std::move(job));
}

void FramePipeline::presentBlank(int c) {
    // Repeated blanks do nothing until a request or a still clears the flag.
    if (blanked_[size_t(c)]) return;
    blanked_[size_t(c)] = true;
    requested_[size_t(c)].reset();
    // The latest serial goes to the worker so that jobs planned before the blank can be dropped.
    workers_[size_t(c)]->dropUpTo(serial_[size_t(c)]);
    workers_[size_t(c)]->recycle(std::move(shown_[size_t(c)].picture));
    shown_[size_t(c)] = Shown{};
    shown_[size_t(c)].frame.channel = c;
    if (sink_) sink_->showBlank(c);
}

void FramePipeline::blankAll() {
    for (int c = 0; c < kChannels; ++c) {
        // The flag is cleared first so that presentBlank cannot skip a channel; every pane is
        // blanked and the sink is told for each one.
        blanked_[size_t(c)] = false;
        presentBlank(c);
    }
}

void FramePipeline::reshow() {
    if (!sink_) return;
    // Blank channels are skipped.
    for (const Shown& shown : shown_)
        if (!shown.picture.empty()) sink_->showFrame(shown.frame);
}

void FramePipeline::repaintAll() {
    if (sink_) sink_->repaintAll();
}

void FramePipeline::presentPictures() {
    for (int c = 0; c < kChannels; ++c)
        if (std::optional<DecodedFrame> decoded = workers_[size_t(c)]->take())
            show(c, std::move(*decoded));
}

void FramePipeline::show(int c, DecodedFrame decoded) {
    Shown& shown = shown_[size_t(c)];
    // The picture shown until now goes back to the worker for the pictures to come.
    workers_[size_t(c)]->recycle(std::move(shown.picture));
    if (decoded.picture.empty()) {
        // The frame could not be read or decoded: only this channel goes blank.
        shown = Shown{};
        shown.frame.channel = c;
        if (sink_) sink_->showBlank(c);
        return;
    }
    shown.picture = std::move(decoded.picture);
    shown.frame = std::move(decoded.frame);
    shown.key = decoded.key;
    // The picture is attached after it has moved into shown, so frame.bgr points at the stored
    // buffer.
    attachPicture(shown.frame, shown.picture);
    if (sink_) sink_->showFrame(shown.frame);
}

void FramePipeline::stopWorkers() {
    for (auto& worker : workers_)
        worker->stop();
}

void FramePipeline::waitUntilIdle() {
    for (auto& worker : workers_)
        worker->waitUntilIdle();
}

bool FramePipeline::currentPicture(CDriveRecInfo& drive, int c, std::vector<uint8_t>& bgr,
                                   int& width, int& height) {
    const CDriveRecChannel& channel = drive.channel(c);
    // The picture at its own size in BGR24 (a pane's may be smaller and 32-bit).
    const FrameKey key{&drive, channel.currentFile(), channel.currentFrameIndex(), optionsVersion_,
                       PictureShape{}};
    if (key.file < 0 || key.frame < 0) return false;
    // The picture is made synchronously: request it, wait for all workers, then present.
    // Presenting also passes the native picture to the sink.
    if (shown_[size_t(c)].key != key || shown_[size_t(c)].picture.empty()) {
        request(drive, c, shown_[size_t(c)].frame.toleranceMs, PictureShape{});
        waitUntilIdle();
        presentPictures();
    }
    const Shown& shown = shown_[size_t(c)];
    // A failed decode leaves an empty picture or another key, and then the result is false.
    if (shown.key != key || shown.picture.empty()) return false;
    // The bytes are copied, so the caller's vector does not depend on later shows.
    bgr = shown.picture.bgr;
    width = shown.picture.width;
    height = shown.picture.height;
    return true;
}

}  // namespace dl
