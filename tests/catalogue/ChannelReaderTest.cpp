// The channel reader and the audio track against sample recordings.
#include <gtest/gtest.h>

#include <filesystem>

#include "CardFixture.h"
#include "formats/CAudioTrack.h"
#include "formats/CDriveRecChannel.h"
#include "formats/CInfoVdxFile.h"
#include "formats/PairGathering.h"
#include "formats/RecorderTime.h"
#include "samplecard/RecordLayout.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

// Follows one channel number, as the main window follows the key channel of a normal drive.
class KeyChannelListener : public FileBoundaryListener {
  public:
    // Keeps the channel number that its notices must match.
    explicit KeyChannelListener(int keyChannel) : keyChannel_(keyChannel) {}
    // Only the key channel is followed; files changing on other channels are not reported.
    bool followsChannel(int channelIndex) const override { return channelIndex == keyChannel_; }
    // Records each file change in order, so tests can count and compare the notices.
    void channelFileChanged(int channelIndex) override { notices.push_back(channelIndex); }
    std::vector<int> notices;

  private:
    int keyChannel_;
};

// The sample card's first normal group: files 1, 2, 3 of 200 frames (10 fps, a key frame
// every 10th), one second apart.
class ChannelReader : public ::testing::Test {
  protected:
    // The group window is taken from recorded local times, so the zone must match the card's.
    ChannelReader() { test::setTimeZone("KST-9"); }
    // Gathers a channel's files over the group's span, as loading a normal drive does.
    void build(CDriveRecChannel& channel, const std::string& folder) {
        // gtest allows ASSERT only in functions that return void, so the result is checked here
        // rather than returned.
        ASSERT_TRUE(channel.AddFilesInWindow(card.folder(folder), groupWindow()));
    }
    // From the first frame of the group's first file to the last frame of its last.
    TimeWindowMs groupWindow() const {
        CInfoVdxFile first, last;
        EXPECT_TRUE(first.Load(card.entryFile("ch1/normal", 1, ".vdd"), 0));
        EXPECT_TRUE(last.Load(card.entryFile("ch1/normal", 3, ".vdd"), 0));
        // The window's ends come from the first frame of file 1 and the last frame of file 3, in
        // milliseconds.
        return {TimeToMillis(first.GetFirstTime()), TimeToMillis(last.GetLastTime())};
    }
    // Opens a file and then puts the channel on one of its frames; both indexes are zero-based.
    static void placeAt(CDriveRecChannel& channel, int file, int frame) {
        channel.OpenFile(file);
        channel.files()[size_t(file)].setCurrentIndex(frame);
    }
    static int frameOf(const CDriveRecChannel& channel) {
        return channel.files()[size_t(channel.currentFile())].currentIndex();
    }

    test::SampleCard card;
    ChannelReadBuffers buffers;
    KeyChannelListener listener{0};
};

TEST_F(ChannelReader, BuildsTheContinuousRecording) {
    CDriveRecChannel channel(0, buffers, &listener);
    build(channel, "ch1/normal");
    ASSERT_EQ(channel.files().size(), 3u);
    std::string first, last;
    ASSERT_TRUE(channel.GetFirstLastDataPath(first, last));
    EXPECT_EQ(first, card.entryFile("ch1/normal", 1, ".vdd"));
    EXPECT_EQ(last, card.entryFile("ch1/normal", 3, ".vdd"));
    CDriveRecChannel nowhere(0, buffers, &listener);
    // A folder that does not exist yields no files and false.
    EXPECT_FALSE(nowhere.AddFilesInWindow(card.folder("ch1/nowhere"), groupWindow()));
}

// Loading a drive gathers each channel's files by the time window the drive covers.
TEST_F(ChannelReader, GathersTheFilesThatMeetADrivesWindow) {
    const std::string folder = card.folder("ch1/normal");
    std::vector<std::pair<int64_t, int64_t>> spans;  // each file's first and last frame
    for (int number = 1; number <= 3; ++number) {
        CInfoVdxFile pair;
        ASSERT_TRUE(pair.Load(card.entryFile("ch1/normal", number, ".vdd"), 0));
        spans.emplace_back(TimeToMillis(pair.GetFirstTime()), TimeToMillis(pair.GetLastTime()));
    }
    struct WindowCase {
        const char* name;
        TimeWindowMs window;
        std::vector<int> files;  // entry numbers taken, in time order
    };
    // The third case touches file 1's last frame and file 2's first, so both are taken: window
    // ends count as inclusive.
    const WindowCase cases[] = {
        {"WholeGroup", {spans[0].first, spans[2].second}, {1, 2, 3}},
        {"InsideTheMiddleFile", {spans[1].first + 500, spans[1].second - 500}, {2}},
        {"FromOneFilesEndToTheNextsStart", {spans[0].second, spans[1].first}, {1, 2}},
        {"AfterTheLastFile", {spans[2].second + 1000, spans[2].second + 5000}, {}},
    };
    for (const WindowCase& c : cases) {
        CDriveRecChannel channel(0, buffers, &listener);
        // AddFilesInWindow returns true exactly when at least one file was taken.
        EXPECT_EQ(channel.AddFilesInWindow(folder, c.window), !c.files.empty()) << c.name;
        std::vector<std::string> taken, expected;
        for (const CInfoVdxFile& file : channel.files())
            taken.push_back(file.GetDataPath());
        for (int number : c.files)
            expected.push_back(card.entryFile("ch1/normal", number, ".vdd"));
        EXPECT_EQ(taken, expected) << c.name;
    }
}

// Both channels share one listener, but only channel 0 is followed.
TEST_F(ChannelReader, SteppingAcrossFilesNotifiesOnlyForTheKeyChannel) {
    CDriveRecChannel key(0, buffers, &listener);
    CDriveRecChannel other(1, buffers, &listener);
    build(key, "ch1/normal");
    build(other, "ch2/normal");
    for (CDriveRecChannel* channel : {&key, &other}) {
        // Frame 199 is the last of a file's 200 frames, so Next must cross into the next file.
        placeAt(*channel, 0, 199);
        ASSERT_TRUE(channel->Next());
        EXPECT_EQ(channel->currentFile(), 1);
        EXPECT_EQ(frameOf(*channel), 0);
        EXPECT_TRUE(channel->dataFileOpen());
        ASSERT_TRUE(channel->Prev());
        EXPECT_EQ(channel->currentFile(), 0);
        EXPECT_EQ(frameOf(*channel), 199);
    }
    // Two notices, for the key channel's Next and Prev; the other channel crossed files without
    // adding any.
    EXPECT_EQ(listener.notices, (std::vector<int>{0, 0}));
    // Next from the last frame of the last file fails and stays on that file.
    placeAt(key, 2, 199);
    EXPECT_FALSE(key.Next());
    EXPECT_EQ(key.currentFile(), 2);
}

TEST_F(ChannelReader, KeyFramesAndSeeksCrossFiles) {
    // Built without a listener, so crossing files reports nothing.
    CDriveRecChannel channel(0, buffers);
    build(channel, "ch1/normal");
    placeAt(channel, 0, 0);
    // Key frames fall every 10th frame, so from frame 0 the next one is 10.
    ASSERT_TRUE(channel.NextKey(0));
    EXPECT_EQ(frameOf(channel), 10);
    // From 195 no key is left in file 0, so the next key is frame 0 of file 1, and PrevKey then
    // goes back to 190.
    placeAt(channel, 0, 195);
    ASSERT_TRUE(channel.NextKey(0));
    EXPECT_EQ(channel.currentFile(), 1);
    EXPECT_EQ(frameOf(channel), 0);
    ASSERT_TRUE(channel.PrevKey());
    EXPECT_EQ(channel.currentFile(), 0);
    EXPECT_EQ(frameOf(channel), 190);
    // A seek that finds its frame in the next file lands on it.
    int64_t limit = TimeToMillis(channel.files()[1].GetFrame(5)->time);
    placeAt(channel, 0, 195);
    ASSERT_TRUE(channel.SeekForward(limit));
    EXPECT_EQ(channel.currentFile(), 1);
    EXPECT_EQ(frameOf(channel), 6);
    ASSERT_TRUE(channel.SeekBackward(TimeToMillis(channel.files()[0].GetFrame(198)->time)));
    EXPECT_EQ(channel.currentFile(), 0);
    EXPECT_EQ(frameOf(channel), 197);
    // No frame lies past the last file's last time, so this seek fails.
    EXPECT_FALSE(channel.SeekForward(TimeToMillis(channel.files()[2].GetLastTime())));
}

TEST_F(ChannelReader, ReadsFrameRecordsIntoTheSharedBuffer) {
    CDriveRecChannel channel(0, buffers);
    // A second channel with the same number, used to show that both read into one buffer.
    CDriveRecChannel sameNumber(0, buffers);
    build(channel, "ch1/normal");
    build(sameNumber, "ch1/normal");
    placeAt(channel, 1, 3);
    const FRAMEINFOVIDEO* frame = channel.currentFrame();
    ASSERT_NE(frame, nullptr);
    const uint8_t* bytes = channel.ReadFrame(frame->offset, frame->size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(channel.lastReadSize(), int(frame->size));
    std::string data = test::readFile(card.entryFile("ch1/normal", 2, ".vdd"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), frame->size),
              data.substr(frame->offset, frame->size));
    FrameBytes other = sameNumber.ReadFrameAt(1, 3);
    // Both channels get the same pointer, because channels with the same number share one read
    // buffer.
    EXPECT_EQ(other.data, bytes);
    // A read that starts at the end of the file returns null.
    EXPECT_EQ(channel.ReadFrame(uint32_t(data.size()), 10), nullptr);
}

TEST(ChannelReadBuffersTest, GrowToExactlyTheLargerSizeAndNeverShrink) {
    ChannelReadBuffers buffers;
    // Each slot starts at 500000 bytes; growing sets the exact size asked for, and a smaller
    // request leaves it alone.
    EXPECT_EQ(buffers.capacity(2), 500000u);
    ASSERT_NE(buffers.reserve(2, 600000), nullptr);
    EXPECT_EQ(buffers.capacity(2), 600000u);
    buffers.reserve(2, 100);
    EXPECT_EQ(buffers.capacity(2), 600000u);
    EXPECT_EQ(buffers.capacity(0), 500000u);
    // Slots 0 and 2 exist, while index 3 is refused with a null pointer.
    EXPECT_EQ(buffers.reserve(3, 10), nullptr);
}

// Two audio pairs, 14 and 10 blocks, one after the other.
class AudioTrackTest : public ::testing::Test {
  protected:
    AudioTrackTest() {
        test::setTimeZone("KST-9");
        SYSTEMTIME start = samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30);
        first = writePair(1, start, 14);
        // The second pair starts 1400 ms after the first, so it follows the first pair's 14
        // blocks.
        second = writePair(2, samplecard::localTimeAt(samplecard::localMillisOf(start) + 1400), 10);
    }
    std::string writePair(int number, const SYSTEMTIME& start, int blocks) {
        samplecard::AudioPairPlan pairPlan;
        pairPlan.entryNumber = number;
        pairPlan.start = start;
        pairPlan.blockCount = blocks;
        return samplecard::writeAudioPair(dir.file("audio/normal"), pairPlan);
    }
    // The audio bytes of block index of a data file.
    std::string blockBytes(const std::string& dataPath, int index) {
        CInfoAdxFile pair;
        EXPECT_TRUE(pair.Load(dataPath));
        const FRAMEINFOAUDIO* block = pair.GetFrame(index);
        return test::readFile(dataPath).substr(block->offset + 18, block->size);
    }
    static std::string slot(const uint8_t* chunk, int n) {
        // One 800-byte slot of a chunk: slot n begins at byte n × 800.
        return std::string(reinterpret_cast<const char*>(chunk) + n * 800, 800);
    }

    test::TempDir dir;
    std::string first, second;
};

TEST_F(AudioTrackTest, ChunkSpansTwoFiles) {
    CAudioTrack track;
    const int64_t startMs = TimeToMillis(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30));
    // The window of 2400 ms from the first start covers both pairs.
    ASSERT_TRUE(track.AddFilesInWindow(dir.file("audio/normal"), {startMs, startMs + 2400}));
    ASSERT_EQ(track.files().size(), 2u);
    // Ten slots starting at block 10 of file 0: blocks 10 to 13 of the first file, then blocks 0
    // to 5 of the second.
    const uint8_t* chunk = track.ReadChunk(0, 10);
    ASSERT_NE(chunk, nullptr);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(slot(chunk, n), blockBytes(first, 10 + n)) << n;
    for (int n = 4; n < 10; ++n)
        EXPECT_EQ(slot(chunk, n), blockBytes(second, n - 4)) << n;
    EXPECT_EQ(track.currentFile(), 1);
    EXPECT_EQ(track.files()[1].currentIndex(), 6);

    // The end of the last file: a partial chunk padded with silence, then nothing.
    chunk = track.ReadChunk(1, 6);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(slot(chunk, 3), blockBytes(second, 9));
    EXPECT_EQ(slot(chunk, 4), std::string(800, '\0'));
    // An index of -1 marks the file as used up, and the next read returns null.
    EXPECT_EQ(track.files()[1].currentIndex(), -1);
    EXPECT_EQ(track.ReadChunk(1, 10), nullptr);
}

TEST_F(AudioTrackTest, OversizedBlockPlaysAsSilence) {
    samplecard::AudioPairPlan pairPlan;
    pairPlan.entryNumber = 1;
    pairPlan.start = samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30);
    pairPlan.blockCount = 14;
    samplecard::AudioPair pair = samplecard::buildAudioPair(pairPlan);
    // A block of 900 bytes is larger than the 800-byte slot, so it should play as silence.
    pair.entries[11].size = 900;
    // Writes a new index beside the first data file, whose path differs only in its last four
    // characters.
    test::writeFile(first.substr(0, first.size() - 4) + ".adx",
                    samplecard::encodeAudioIndex(pair.entries, pair.trailer));
    CAudioTrack track;
    ASSERT_TRUE(track.AddFile(first));
    const uint8_t* chunk = track.ReadChunk(0, 10);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(slot(chunk, 0), blockBytes(first, 10));
    // Only the oversized block is silenced; blocks 10 and 12 on either side still read normally.
    EXPECT_EQ(slot(chunk, 1), std::string(800, '\0'));
    EXPECT_EQ(slot(chunk, 2), blockBytes(first, 12));
}

TEST_F(AudioTrackTest, UnopenableNextFileEndsTheChunk) {
    CAudioTrack track;
    ASSERT_TRUE(track.AddFile(first));
    ASSERT_TRUE(track.AddFile(second));
    // Removes the second data file after it was added, so the track cannot open it when the read
    // crosses over.
    std::filesystem::remove(second);
    const uint8_t* chunk = track.ReadChunk(0, 10);
    ASSERT_NE(chunk, nullptr);
    // The chunk ends after the first file's last block, block 13, and the rest is silence.
    EXPECT_EQ(slot(chunk, 3), blockBytes(first, 13));
    EXPECT_EQ(slot(chunk, 4), std::string(800, '\0'));
    // Block 14 lies past the first file's end, and the next file cannot be opened, so the read
    // returns null.
    EXPECT_EQ(track.ReadChunk(0, 14), nullptr);
}

}  // namespace
}  // namespace dl
