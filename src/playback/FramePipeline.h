#pragma once
// The pictures of the video panes: the frames a drive's steps land on are decoded by one
// worker per channel, with the viewer's picture settings, and handed to the panes on the
// session's thread. It also keeps what each pane shows, so a frame already shown is not
// decoded again and a still is made of the picture the user sees, and it plans which
// records a worker must feed: a predicted frame needs its key frame and every frame after
// it, unless the worker's decoder has just decoded the frame before.
//
//   FramePipeline pipeline(pace, [&] { post(presentPictures); });
//   drive.attach({&clock, &pipeline, 0});   // steps call presentFrame / presentBlank
//   pipeline.presentPictures();             // on the session's thread, after the wake-up
//
// Threads: everything but the wake-up runs on the session's thread; the workers own their
// decoders and hand pictures over through their mailboxes.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "playback/ChannelDecodeWorker.h"
#include "playback/PlaybackLinks.h"

namespace dl {

class FramePipeline : public FramePresenter {
  public:
    static constexpr int kChannels = 3;

    // wake is called on a worker thread when pictures wait for presentPictures().
    FramePipeline(const PlayPaceSource& pace, std::function<void()> wake);
    ~FramePipeline() override;

    void setSink(FrameSink* sink) { sink_ = sink; }
    // The viewer's Deblock and DeInterlace settings for the pictures decoded from now on.
    void setOptions(const PictureOptions& options);
    const PictureOptions& options() const { return options_; }
    // The name shown for an event kind in the overlay of event recordings.
    void setEventNames(std::function<std::string(int)> eventName) {
        eventName_ = std::move(eventName);
    }

    // FramePresenter
    void presentFrame(CDriveRecInfo& drive, int channel, int toleranceMs) override;
    void presentBlank(int channel) override;
    void repaintAll() override;
    bool currentPicture(CDriveRecInfo& drive, int channel, std::vector<uint8_t>& bgr, int& width,
                        int& height) override;

    // Shows one stand-alone frame of a data file that belongs to no drive (the camera
    // pictures beside a log, a memo still) in the channel's pane.
    void presentStill(int channel, const std::string& dataPath, CodecKind codecKind,
                      const PaneFrame& frame);

    // Hands the pictures finished since the last call to the panes.
    void presentPictures();
    // Waits until every requested picture is finished (tests and the command line).
    void waitUntilIdle();
    // Ends the decode workers; called before the play state they read goes away.
    void stopWorkers();
    // Blanks every pane and forgets what they showed (another drive, nothing loaded).
    void blankAll();
    // Hands every shown picture to the sink again (what stands beside it changed).
    void reshow();

    // What a channel's pane shows now; frame.bgr is null for a blank pane.
    struct Shown {
        PaneFrame frame;
        ShownPicture picture;
        FrameKey key;
    };
    const Shown& shown(int channel) const { return shown_.at(size_t(channel)); }

  private:
    struct Fed {
        std::string dataPath;
        int frame = -1;
    };
    // Has the channel's current frame decoded in a shape unless it is on its way or shown
    // already.
    void request(CDriveRecInfo& drive, int channel, int toleranceMs, PictureShape shape);
    // The records to feed for a frame of a channel (updates what the worker will have fed).
    DecodeJob planJob(CDriveRecInfo& drive, int channel, int file, int frame);
    void show(int channel, DecodedFrame decoded);
    std::string eventNameOf(const CDriveRecInfo& drive, const PaneFrame& frame, int file,
                            int channel) const;

    const PlayPaceSource& pace_;
    FrameSink* sink_ = nullptr;
    PictureOptions options_;
    int optionsVersion_ = 0;
    std::function<std::string(int)> eventName_;
    std::array<std::optional<FrameKey>, kChannels> requested_;  // none: blank
    std::array<bool, kChannels> blanked_{};
    std::array<uint64_t, kChannels> serial_{};
    std::array<Fed, kChannels> fed_;
    std::array<Shown, kChannels> shown_;
    std::array<std::unique_ptr<ChannelDecodeWorker>, kChannels> workers_;
};

}  // namespace dl
