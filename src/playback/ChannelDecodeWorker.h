#pragma once
// One camera channel's decoder on a thread of its own. The session's thread queues jobs
// (the frame records to feed, in order, the last one to be shown) and takes the finished
// picture from the worker's mailbox. Predicted frames need every record since their key
// frame, so no job is ever dropped; a batch of waiting jobs is cut at the last one that
// starts with a frame that decodes on its own, and only the last job's picture is made.
//
// A picture is rendered straight into a buffer the session's thread hands back once it has
// shown the next picture (recycle()), so playing copies and allocates no pictures.
//
// Threads: push(), dropUpTo(), take(), recycle() and waitUntilIdle() are called on the
// session's thread; run() is the worker's loop. Everything below mutex_ is shared and
// guarded by it; decoders_ and reader_ belong to the worker thread. A picture's buffer
// belongs to one side at a time: it changes hands only through the mailbox and the spares,
// under mutex_.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec/DecodedPicture.h"
#include "playback/FrameDecoders.h"
#include "playback/FrameRecordReader.h"

namespace dl {

class CDriveRecInfo;

// Which frame of which drive a pane shows, decoded with which settings.
struct FrameKey {
    const CDriveRecInfo* drive = nullptr;
    int file = -1;
    int frame = -1;
    int optionsVersion = 0;
    PictureShape shape;  // the pane's, when it was asked for
    bool operator==(const FrameKey&) const = default;
};

struct DecodeJob {
    uint64_t serial = 0;
    std::string dataPath;
    CodecKind codecKind = CodecKind::Mpeg4;
    std::vector<RecordSpan> records;
    bool selfContained = true;  // the first record decodes on its own
    PictureOptions options;
    PictureShape shape;  // the size and pixel layout of the shown picture
    PlayPace pace;       // the play pace when the job was planned
    PaneFrame frame;     // the shown frame's data (no picture)
    FrameKey key;
};

// A finished picture: empty when reading or decoding the shown frame failed.
struct DecodedFrame {
    uint64_t serial = 0;
    PaneFrame frame;
    ShownPicture picture;
    FrameKey key;
};

class ChannelDecodeWorker {
  public:
    // wake is called on the worker thread each time a picture waits in the mailbox.
    ChannelDecodeWorker(int channel, std::function<void()> wake);
    ~ChannelDecodeWorker();
    // Ends the thread after the batch it decodes; later jobs are never decoded.
    void stop();
    ChannelDecodeWorker(const ChannelDecodeWorker&) = delete;
    ChannelDecodeWorker& operator=(const ChannelDecodeWorker&) = delete;

    void push(DecodeJob job);
    // The pictures of jobs up to serial are not to be shown (the pane went blank since).
    void dropUpTo(uint64_t serial);
    // The newest finished picture not taken yet.
    std::optional<DecodedFrame> take();
    // Gives a taken picture's buffer back once nothing refers to it any more.
    void recycle(ShownPicture picture);
    void waitUntilIdle();

  private:
    void run();
    void runBatch(std::vector<DecodeJob>& batch);
    // Feeds the records of one job; the last record of the last job is decoded for showing.
    bool feedJob(const DecodeJob& job, bool shown);
    void deliver(DecodedFrame frame);
    // A buffer of an earlier picture, or none.
    std::vector<uint8_t> spareBuffer();
    void keepSpare(ShownPicture& picture);  // with mutex_ held

    // The pace of the job being decoded.
    struct JobPace : PlayPaceSource {
        PlayPace pace;
        PlayPace playPace() const override { return pace; }
    };

    const int channel_;
    const std::function<void()> wake_;
    JobPace jobPace_;           // worker thread
    FrameDecoders decoders_;    // worker thread
    FrameRecordReader reader_;  // worker thread

    std::mutex mutex_;
    std::condition_variable wakeWorker_;
    std::condition_variable idle_;
    std::deque<DecodeJob> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    uint64_t droppedUpTo_ = 0;
    std::optional<DecodedFrame> mailbox_;
    std::vector<std::vector<uint8_t>> spares_;

    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace dl
