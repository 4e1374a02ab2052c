#pragma once
// A drive: one continuous recording as the viewer plays it. Up to three camera channels
// (0 front, 1 interior, 2 rear) and one audio track are kept in step with the play clock:
// a single step, one clock tick forward or backward at a speed, or a jump to a time moves
// every channel's current frame; the earliest (forward) or latest (backward) of them
// becomes the displayed position, and every channel's frame is decoded for its pane.
//
//   CDriveRecInfo drive;                   // filled by a loading worker
//   drive.attach({&clock, &presenter, driveIndex});
//   drive.GotoTime(drive.beginTime(), true);
//   while (drive.PlayForward(3, clockMs += 25)) {}

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "codec/G711Decoder.h"
#include "formats/CAudioTrack.h"
#include "formats/CDriveRecChannel.h"
#include "platform/SystemTime.h"
#include "playback/PlaybackLinks.h"

namespace dl {

class ThumbnailGrid;

// What a drive works with while it is current.
struct DriveLinks {
    DriveClock* clock = nullptr;
    FramePresenter* presenter = nullptr;  // none: nothing is decoded
    int driveIndex = 0;
    bool eventListLoaded = false;             // the loaded list is the event list
    std::function<void(int)> keyFileChanged;  // key channel of a normal drive changed file
};

// One audio hand-over of GetAudioBlock: 8000 samples of 16-bit PCM (one second).
struct AudioBlock {
    const int16_t* samples = nullptr;  // null: nothing to deliver
    const uint8_t* alaw = nullptr;     // the undecoded chunk (GetAudioBlockAt)
    int samplesPerSecond = 8000;
    int bytesPerSecond = 16000;
    int channels = 1;
    bool decoded = false;
};

// What a drive was loaded from: one event recording, or a group of normal recordings.
enum class RecordingKind { None = 0, Event = 1, Normal = 2 };

class CDriveRecInfo : private FileBoundaryListener {
  public:
    static constexpr int kChannels = 3;
    static constexpr int64_t kEndAllowanceMs = 1000;

    // sharedBuffers: the catalogue's read buffers, one per channel number, shared by every
    // drive (they must outlive the drive); none: the drive keeps its own.
    explicit CDriveRecInfo(ChannelReadBuffers* sharedBuffers = nullptr);
    ~CDriveRecInfo() override;
    CDriveRecInfo(const CDriveRecInfo&) = delete;
    CDriveRecInfo& operator=(const CDriveRecInfo&) = delete;

    void attach(DriveLinks links);
    // Back to an empty drive (three empty channels, no audio, mode 1, key channel 0).
    void reset();

    // Begin and end (play milliseconds); the stamps are kept beside them.
    void setSpan(int64_t beginMs, int64_t endMs);
    int64_t beginMs() const { return beginMs_; }
    int64_t endMs() const { return endMs_; }
    SYSTEMTIME beginTime() const { return beginTime_; }
    SYSTEMTIME endTime() const { return endTime_; }
    // How the drive is coded: MPEG-4 (inter-coded) as soon as a file of any channel is,
    // else JPEG (intra-only).
    CodecKind codingMode() const { return codingMode_; }
    void updateCodingMode();
    RecordingKind driveKind() const { return driveKind_; }
    void setDriveKind(RecordingKind kind) { driveKind_ = kind; }
    int keyChannel() const { return keyChannel_; }
    void setKeyChannel(int channel) { keyChannel_ = channel; }
    const std::string& chosenPath() const { return chosenPath_; }
    void setChosenPath(const std::string& path) { chosenPath_ = path; }
    // Where the loading worker took a track's files from (tracks 0..2 the channels,
    // kAudioTrack the sound): "chosen", "group", "companion" or the card folder they were
    // gathered from by the drive's span ("ch2/normal"); empty when it took none.
    static constexpr int kAudioTrack = kChannels;
    const std::string& origin(int track) const { return origins_.at(size_t(track)); }
    void setOrigin(int track, std::string origin) {
        origins_.at(size_t(track)) = std::move(origin);
    }

    CDriveRecChannel& channel(int index) { return channels_.at(size_t(index)); }
    const CDriveRecChannel& channel(int index) const { return channels_.at(size_t(index)); }
    CAudioTrack& audio() { return audio_; }

    // While a grid is set (the video area shows the thumbnail grid), GotoTime, StepNext
    // and StepPrev move the grid instead of all channels. None: the normal panes.
    void setThumbnailGrid(ThumbnailGrid* grid) { grid_ = grid; }
    int driveIndex() const { return links_.driveIndex; }
    // Decodes the panes' pictures; none when the drive is not attached to a session.
    FramePresenter* presenter() const { return links_.presenter; }
    // The play clock's time, or the drive's beginning without a clock.
    int64_t playTimeMs() const;
    // Puts one channel on the frame that belongs to a time (GotoTime's landing rule);
    // false when it cannot be placed (it is then closed, unless it is the event list's key
    // channel).
    bool placeChannel(int channel, int64_t targetMs);
    // The channel's current frame becomes the displayed position (nothing is decoded).
    void showPositionOf(int channel);

    // convertMillis false: whole seconds (the millisecond fields are ignored).
    bool GotoTime(const SYSTEMTIME& time, bool convertMillis);
    bool gotoMillis(int64_t targetMs, bool wholeSeconds = false);
    int StepNext();
    // One frame back on every channel, predicted frames included (the session decodes them
    // from their key frame).
    int StepPrev();
    int PlayForward(PlayState state, int64_t targetMs);
    int PlayBackward(int64_t targetMs);
    // The catalogue's dispatch of a tick: forward states forward, others backward.
    int playTick(PlayState state, int64_t targetMs);
    void DecodeCurrentFrames();

    void SeekAudio(const SYSTEMTIME& time, int offsetSeconds);
    void seekAudioMs(int64_t timeMs, int offsetSeconds);
    // Called on the wave-output thread: the decoded second that belongs to the play time.
    AudioBlock GetAudioBlock(int offsetSeconds);
    // The same for an explicit time, handing back the undecoded chunk.
    AudioBlock GetAudioBlockAt(const SYSTEMTIME& time);

    // The scratch flags of the last step (tests and traces).
    const std::array<bool, kChannels>& skipFlags() const { return skip_; }
    const std::array<bool, kChannels>& movedFlags() const { return moved_; }

  private:
    // FileBoundaryListener: the key channel of a normal drive moved to another file.
    bool followsChannel(int channelIndex) const override;
    void channelFileChanged(int channelIndex) override;
    PlayState playState() const;
    void land(int channel);
    void setPosition(const FRAMEINFOVIDEO& frame);
    // The time the tolerances are measured from: the displayed position, or the target when
    // the position lags it by more than the tolerance (no channel had a frame there: a gap).
    int64_t referenceMs(int64_t targetMs, int64_t toleranceMs) const;
    // The time of the frame right after (before) the channel's current one, across files.
    std::optional<int64_t> neighbourFrameMs(int channel, int direction) const;
    // The recording has a hole longer than the tolerance right after (before) the channel's
    // current frame.
    bool gapAt(int channel, int direction, int64_t toleranceMs) const;
    void stepChannelForward(int channel, PlayState state, int64_t targetMs, int64_t toleranceMs);
    void stepChannelBackward(int channel, int64_t targetMs);
    // Blanks the channels whose frame lies too far from the time to be shown for it.
    void blankDistant(int64_t timeMs);
    void resyncForward(int64_t toleranceMs);
    void resyncBackward();
    void endFlush();
    void clearFlags();
    void traceInvalidStep() const;
    void decodeChannel(int channel, int64_t toleranceMs);
    AudioBlock deliverAudio(int64_t baseMs, int offsetSeconds, bool decode);

    SYSTEMTIME beginTime_, endTime_;
    int64_t beginMs_ = 0;
    int64_t endMs_ = 0;
    CodecKind codingMode_ = CodecKind::Jpeg;
    RecordingKind driveKind_ = RecordingKind::None;
    int keyChannel_ = 0;
    std::unique_ptr<ChannelReadBuffers> ownBuffers_;
    ChannelReadBuffers& buffers_;
    std::array<CDriveRecChannel, kChannels> channels_{CDriveRecChannel(0, buffers_, this),
                                                      CDriveRecChannel(1, buffers_, this),
                                                      CDriveRecChannel(2, buffers_, this)};
    CAudioTrack audio_;
    G711Decoder g711_;
    std::string chosenPath_;
    std::array<std::string, kChannels + 1> origins_;
    DriveLinks links_;
    ThumbnailGrid* grid_ = nullptr;
    std::array<bool, kChannels> skip_{}, moved_{}, atEnd_{};
};

}  // namespace dl
