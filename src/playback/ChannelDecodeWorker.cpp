/*
 * Decodes one camera channel on its own thread. The session pushes jobs; the thread takes every
 * queued job as one batch, skips the jobs that cannot affect the decoder's state, feeds the
 * remaining records and decodes only the final record into a picture. The result goes into a
 * single-slot mailbox, replacing any frame not yet taken, and the wake callback tells the session
 * to call take(). dropUpTo discards results by serial, and picture buffers come back through
 * recycle to be reused.
 */
#include "playback/ChannelDecodeWorker.h"

#include "platform/ProcessUsage.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// Buffers kept for the pictures to come: one being shown, one on its way, one spare.
constexpr size_t kSpareBuffers = 2;

}  // namespace

ChannelDecodeWorker::ChannelDecodeWorker(int channel, std::function<void()> wake)
    : channel_(channel), wake_(std::move(wake)) {
    // The thread starts last, after every member it reads has been initialised.
    thread_ = std::thread([this] { run(); });
}

ChannelDecodeWorker::~ChannelDecodeWorker() {
    stop();
}

// Jobs still queued are abandoned; a batch already running finishes before join returns.
void ChannelDecodeWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeWorker_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void ChannelDecodeWorker::push(DecodeJob job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wakeWorker_.notify_one();
}

// Raises the drop mark; a mailbox frame at or below it is discarded now, and deliver discards
// later ones.
void ChannelDecodeWorker::dropUpTo(uint64_t serial) {
    std::lock_guard lock(mutex_);
    droppedUpTo_ = std::max(droppedUpTo_, serial);
    if (mailbox_ && mailbox_->serial <= droppedUpTo_) {
        keepSpare(mailbox_->picture);
        mailbox_.reset();
    }
}

std::optional<DecodedFrame> ChannelDecodeWorker::take() {
    std::lock_guard lock(mutex_);
    // Taking empties the slot, so each decoded frame is handed out at most once.
    std::optional<DecodedFrame> taken = std::move(mailbox_);
    mailbox_.reset();
    return taken;
}

void ChannelDecodeWorker::recycle(ShownPicture picture) {
    std::lock_guard lock(mutex_);
    keepSpare(picture);
}

void ChannelDecodeWorker::keepSpare(ShownPicture& picture) {
    // Only buffers that own memory are kept, at most kSpareBuffers of them; the picture is emptied
    // either way.
    if (picture.bgr.capacity() > 0 && spares_.size() < kSpareBuffers)
        spares_.push_back(std::move(picture.bgr));
    picture = ShownPicture{};
}

std::vector<uint8_t> ChannelDecodeWorker::spareBuffer() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::vector<uint8_t> spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void ChannelDecodeWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Idle means no queued jobs (or stopping) and no batch running.
    idle_.wait(lock, [this] { return (jobs_.empty() || stopping_) && !busy_; });
}

void ChannelDecodeWorker::run() {
    nameThisThread("decode ch" + std::to_string(channel_ + 1));
    for (;;) {
        std::vector<DecodeJob> batch;
        {
            std::unique_lock lock(mutex_);
            wakeWorker_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            // All queued jobs are taken at once, so steps pushed during a slow decode collapse
            // into one batch.
            batch.assign(std::make_move_iterator(jobs_.begin()),
                         std::make_move_iterator(jobs_.end()));
            jobs_.clear();
            busy_ = true;
        }
        runBatch(batch);
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

void ChannelDecodeWorker::runBatch(std::vector<DecodeJob>& batch) {
    // The jobs before the last self-contained MPEG-4 one leave no trace in the decoder. A
    // JPEG job is no such cut: the MPEG-4 jobs after it may go on from the records before.
    size_t from = 0;
    // Example: a batch of [MPEG-4 self-contained, JPEG, MPEG-4 self-contained, MPEG-4] starts at
    // index 2. The batch is never empty, since run waits for queued jobs.
    for (size_t i = 0; i < batch.size(); ++i)
        if (batch[i].selfContained && batch[i].codecKind == CodecKind::Mpeg4) from = i;
    bool shown = false;
    for (size_t i = from; i < batch.size(); ++i)
        shown = feedJob(batch[i], i + 1 == batch.size());
    DecodedFrame frame;
    frame.serial = batch.back().serial;
    frame.frame = std::move(batch.back().frame);
    frame.key = batch.back().key;
    // A failed decode still delivers the frame, without a picture.
    if (shown) frame.picture = decoders_.takeShown(channel_, spareBuffer());
    deliver(std::move(frame));
}

bool ChannelDecodeWorker::feedJob(const DecodeJob& job, bool shown) {
    jobPace_.pace = job.pace;
    decoders_.setOptions(job.options, &jobPace_);
    for (size_t r = 0; r < job.records.size(); ++r) {
        const bool last = shown && r + 1 == job.records.size();
        // A JPEG picture stands alone: only the shown one is decoded.
        if (!last && job.codecKind != CodecKind::Mpeg4) continue;
        const uint8_t* bytes = reader_.read(job.dataPath, job.records[r]);
        if (!bytes) {
            if (last) DL_TRACE("Fail to Read Enc Data");
            continue;
        }
        // Earlier MPEG-4 records are only fed to build the decoder's reference state.
        if (!last) {
            decoders_.feed(channel_, bytes, job.records[r].size);
            continue;
        }
        if (decoders_.decode(channel_, job.codecKind, bytes, job.records[r].size, job.shape))
            return true;
        DL_TRACE("Fail to decoding");
    }
    return false;
}

void ChannelDecodeWorker::deliver(DecodedFrame frame) {
    {
        std::lock_guard lock(mutex_);
        // Frames at or below the drop mark are discarded with their buffer recycled.
        if (frame.serial <= droppedUpTo_) {
            keepSpare(frame.picture);
            return;
        }
        if (mailbox_) keepSpare(mailbox_->picture);
        mailbox_ = std::move(frame);
    }
    // The callback runs outside the lock, so it may call take() without deadlocking.
    if (wake_) wake_();
}

}  // namespace dl
