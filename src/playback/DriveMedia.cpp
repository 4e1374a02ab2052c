// CDriveRecInfo's decoding for the panes and audio delivery.
#include <cstdio>
#include <cstdlib>

#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"
#include "playback/CDriveRecInfo.h"

namespace dl {
namespace {

// The widest gap, either way, between the wanted audio time and the current block's time at which
// that block is still delivered; a gap of exactly 1000 ms is already outside.
constexpr int64_t kAudioWindowMs = 1000;
// Added to the decode tolerance before a channel's frame counts as too far from the play time.
constexpr int64_t kDecodeMarginMs = 100;

}  // namespace

// ---- decoding -------------------------------------------------------------------------

void CDriveRecInfo::DecodeCurrentFrames() {
    // At sixteen times the frames lie further apart.
    const int64_t tolerance = speed(playState()) == 6 ? 2950 : 1950;
    for (int c = 0; c < kChannels; ++c)
        decodeChannel(c, tolerance);
}

// A channel shows blank when it has no current frame or its frame lies more than tolerance plus
// 100 ms from the play time: with tolerance 1950, a frame 2100 ms off gives 2100 > 2050 and a
// blank pane. Nothing is drawn at all without a presenter.
void CDriveRecInfo::decodeChannel(int c, int64_t tolerance) {
    if (!links_.presenter) return;
    const CDriveRecChannel& channel = channels_[size_t(c)];
    if (!channel.currentFrame() ||
        std::llabs(channel.currentFrameMs() - playTimeMs()) > tolerance + kDecodeMarginMs)
        return links_.presenter->presentBlank(c);
    links_.presenter->presentFrame(*this, c, int(tolerance));
}

// ---- audio ----------------------------------------------------------------------------

void CDriveRecInfo::SeekAudio(const SYSTEMTIME& time, int offsetSeconds) {
    // Years outside 1970..3000 are not converted: OpenFile(-1) is called instead of seeking.
    if (time.wYear < 1970 || time.wYear > 3000) {
        audio_.OpenFile(-1);
        return;
    }
    seekAudioMs(TimeToMillis(time), offsetSeconds);
}

// Scans files and blocks in stored order and lands on the first block at or after timeMs plus the
// offset: timeMs 10000 with offset 1 takes the first block at 11000 or later. When no block
// reaches that time, OpenFile(-1) is called and the trace is written.
void CDriveRecInfo::seekAudioMs(int64_t timeMs, int offsetSeconds) {
    const int64_t targetMs = timeMs + int64_t(offsetSeconds) * 1000;
    for (int f = 0; f < audio_.fileCount(); ++f)
        for (int b = 0; b < audio_.file(f).frameCount(); ++b)
            if (audio_.blockMs(f, b) >= targetMs) {
                audio_.OpenFile(f);
                audio_.setBlockIndex(f, b);
                return;
            }
    audio_.OpenFile(-1);
    DL_TRACE("No Audio Data");
}

// The gap is the wanted time minus the current block's time. A block 1000 ms or more ahead is not
// delivered and the position is kept, so play time can catch up. One 1000 ms or more behind
// triggers a re-seek. Example: base 20000, offset 1, block at 19500 gives a gap of 1500; the
// re-seek lands on the first block at 21000 or later, and a block at 21000 is 0 ms off, so it is
// delivered by the second call.
AudioBlock CDriveRecInfo::deliverAudio(int64_t baseMs, int offsetSeconds, bool decode) {
    AudioBlock block;
    const int64_t wantedMs = baseMs + int64_t(offsetSeconds) * 1000;
    const int file = audio_.currentFile();
    if (file < 0) return block;
    const int index = audio_.file(file).currentIndex();
    if (index < 0 || index >= audio_.file(file).frameCount()) return block;
    const int64_t gap = wantedMs - audio_.blockMs(file, index);
    if (gap <= -kAudioWindowMs) {
        DL_TRACE("Audio fast Gap : %d", int(gap));
        return block;
    }
    if (gap >= kAudioWindowMs) {
        DL_TRACE("Audio late Gap : %d", int(gap));
        // One second ahead of the play time: the re-seek adds its own second, not the lead.
        seekAudioMs(baseMs, 1);
        const int again = audio_.currentFile();
        if (again < 0) return block;
        const int at = audio_.file(again).currentIndex();
        // The call repeats only when the new block lies inside the window, so the repeated call
        // reads it and cannot re-seek again.
        if (std::llabs(wantedMs - audio_.blockMs(again, at)) >= kAudioWindowMs) return block;
        return deliverAudio(baseMs, offsetSeconds, decode);
    }
    const uint8_t* chunk = audio_.ReadChunk(file, index);
    if (!chunk) return block;
    // The A-law chunk is returned even when decoding fails; decoded tells the two apart.
    block.alaw = chunk;
    if (decode) {
        block.samples = g711_.Decode(chunk, CAudioTrack::kChunkBytes);
        block.decoded = block.samples != nullptr;
    }
    return block;
}

// Decoded samples at the play clock's time.
AudioBlock CDriveRecInfo::GetAudioBlock(int offsetSeconds) {
    return deliverAudio(playTimeMs(), offsetSeconds, true);
}

// Raw A-law only, at a given time with no offset.
AudioBlock CDriveRecInfo::GetAudioBlockAt(const SYSTEMTIME& time) {
    return deliverAudio(TimeToMillis(time), 0, false);
}

}  // namespace dl
