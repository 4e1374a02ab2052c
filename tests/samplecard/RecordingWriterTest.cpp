/*
 * Checks the bytes that buildVideoPair and buildAudioPair produce. Each pair is an index of
 * fixed-size entries followed by one trailer, plus a data stream of records whose offsets and
 * sizes the entries give. The helpers read fields straight out of those strings, and the fixture
 * sets the zone to UTC before each test. Further tests pin the frame header, marker breaking, the
 * A-law encoder and entry titles.
 */
#include "samplecard/RecordingWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/TestSupport.h"
#include "samplecard/SampleDrive.h"

namespace dl::samplecard {
namespace {

// Reads four bytes at offset at, in host byte order; memcpy avoids an unaligned read. The caller
// must leave at least four bytes past at.
uint32_t u32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// bytes.at throws std::out_of_range past the end, so a short index fails the test instead of
// reading beyond the string.
uint8_t byteAt(const std::string& bytes, size_t at) {
    return uint8_t(bytes.at(at));
}

class RecordingWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("UTC"); }
};

TEST_F(RecordingWriterTest, VideoPairHasEntriesTrailerAndFrameRecords) {
    VideoPairPlan pairPlan;
    pairPlan.channel = 2;
    pairPlan.start = makeLocalTime(2012, 5, 1, 10, 20, 30);
    pairPlan.frameCount = 12;
    pairPlan.eventKind = 4;
    pairPlan.triggerFrame = 5;
    VideoPair pair = buildVideoPair(pairPlan);

    // There are twelve entries of kVideoEntryBytes each, then exactly one trailer, which starts
    // kTrailerBytes before the end.
    ASSERT_EQ(pair.index.size(), 12 * kVideoEntryBytes + kTrailerBytes);
    size_t trailer = pair.index.size() - kTrailerBytes;
    EXPECT_EQ(u32At(pair.index, trailer), kTrailerMagic);
    EXPECT_EQ(byteAt(pair.index, trailer + 6), 2);  // channel
    EXPECT_EQ(byteAt(pair.index, trailer + 7), 4);  // event kind
    EXPECT_EQ(byteAt(pair.index, trailer + 9), 2);  // MPEG-4
    EXPECT_EQ(u32At(pair.index, trailer + 10), 12u);

    // Records must lie end to end. Entry i's offset equals the sum of the sizes of entries 0 to
    // i-1, and after the loop that sum must equal the whole data size, so there are no gaps and no
    // bytes left over.
    uint32_t expectedOffset = 0;
    for (int i = 0; i < 12; ++i) {
        size_t entry = size_t(i) * kVideoEntryBytes;
        EXPECT_EQ(u32At(pair.index, entry), kEntryMagicV1);
        uint32_t offset = u32At(pair.index, entry + 5);
        uint32_t size = u32At(pair.index, entry + 9);
        EXPECT_EQ(offset, expectedOffset);
        expectedOffset += size;
        std::string record = pair.data.substr(offset, size);
        EXPECT_EQ(record.substr(0, 6), std::string("\xFF\xD8\xFF\xFE\x00\x3E", 6));
        // Every tenth frame, counting from 0, is a key frame. With 12 frames, frames 0 and 10 have
        // type 2 and the rest type 3, and the record's four bytes at 66 differ to match.
        bool key = i % 10 == 0;
        EXPECT_EQ(byteAt(pair.index, entry + 29), key ? 2 : 3);
        EXPECT_EQ(record.substr(66, 4),
                  std::string(key ? "\x00\x00\x01\xB0" : "\x00\x00\x01\xB6", 4));
        // With triggerFrame 5, frames 0 to 4 are in phase 2 and frames 5 to 11 in phase 3. Trigger
        // kind 4 is set on frame 0 and on every frame from 5 on, and the record header repeats
        // both the trigger and the frame type that the index holds.
        EXPECT_EQ(byteAt(pair.index, entry + 30), i < 5 ? 2 : 3);             // recPhase
        EXPECT_EQ(byteAt(pair.index, entry + 62), i == 0 || i >= 5 ? 4 : 0);  // triggerKind
        EXPECT_EQ(byteAt(record, 6 + 45), byteAt(pair.index, entry + 62));    // header trigger
        EXPECT_EQ(byteAt(record, 6 + 52), byteAt(pair.index, entry + 29));    // header frameType
    }
    EXPECT_EQ(expectedOffset, pair.data.size());
}

TEST_F(RecordingWriterTest, FrameHeaderCarriesTheFrameTime) {
    VideoPairPlan pairPlan;
    pairPlan.start = makeLocalTime(2012, 5, 1, 10, 20, 30, 0);
    pairPlan.frameCount = 3;
    VideoPair pair = buildVideoPair(pairPlan);
    const std::string& data = pair.data;
    // The header starts 6 bytes into each record. Frame 1 at 10 fps lies 100 ms after
    // 10:20:30.000, so the two-byte field holds 100, low byte first.
    size_t second = pair.entries[1].offset + 6;
    EXPECT_EQ(byteAt(data, second + 0), 12);  // years since 2000
    EXPECT_EQ(byteAt(data, second + 1), 5);
    EXPECT_EQ(byteAt(data, second + 2), 1);
    EXPECT_EQ(byteAt(data, second + 3), 10);
    EXPECT_EQ(byteAt(data, second + 4), 20);
    EXPECT_EQ(byteAt(data, second + 5), 30);
    EXPECT_EQ(byteAt(data, second + 6) | byteAt(data, second + 7) << 8, 100);  // ms at 10 fps
    EXPECT_EQ(byteAt(data, second + 14), 4);                                   // resolution code
}

TEST_F(RecordingWriterTest, AudioPairHasBlockRecordsOf800Bytes) {
    AudioPairPlan pairPlan;
    pairPlan.start = makeLocalTime(2012, 5, 1, 10, 20, 30);
    pairPlan.blockCount = 4;
    AudioPair pair = buildAudioPair(pairPlan);
    ASSERT_EQ(pair.index.size(), 4 * kAudioEntryBytes + kTrailerBytes);
    // Each audio record is 2 + 16 + 800 + 2 = 820 bytes. With four blocks the offsets are 0, 820,
    // 1640 and 2460, and each entry's size field counts only the 800-byte block.
    ASSERT_EQ(pair.data.size(), 4 * (2 + 16 + 800 + 2u));
    for (size_t i = 0; i < 4; ++i) {
        size_t record = i * 820;
        EXPECT_EQ(u32At(pair.index, i * kAudioEntryBytes), kEntryMagicV2);
        EXPECT_EQ(u32At(pair.index, i * kAudioEntryBytes + 5), record);
        EXPECT_EQ(u32At(pair.index, i * kAudioEntryBytes + 9), 800u);
        EXPECT_EQ(pair.data.substr(record, 2), "\xFF\xD8");
        EXPECT_EQ(pair.data.substr(record + 818, 2), "\xFF\xD9");
    }
}

// With codecKind 1 the pictures callback supplies the whole picture. The data from offset 66 must
// equal the picture minus its first two bytes.
TEST_F(RecordingWriterTest, JpegPictureBecomesPartOfTheRecord) {
    VideoPairPlan pairPlan;
    pairPlan.frameCount = 1;
    pairPlan.codecKind = 1;
    pairPlan.pictures = [](const PictureRequest&) {
        return std::string("\xFF\xD8\x01\x02\xFF\xD9");
    };
    VideoPair pair = buildVideoPair(pairPlan);
    EXPECT_EQ(pair.entries[0].frame.frameType, 1);
    EXPECT_EQ(pair.data.substr(66), std::string("\x01\x02\xFF\xD9"));
}

// The payload holds both four-byte sequences, one overlapping the other. After breakRecordMarkers,
// neither sequence may appear anywhere in the payload.
TEST_F(RecordingWriterTest, MarkersInsidePayloadsAreBroken) {
    std::string payload("\x01\xFF\xD8\xFF\xFE\xFF\xD9\xFF\xD8\x02", 10);
    breakRecordMarkers(payload);
    EXPECT_EQ(payload.find(std::string("\xFF\xD8\xFF\xFE", 4)), std::string::npos);
    EXPECT_EQ(payload.find(std::string("\xFF\xD9\xFF\xD8", 4)), std::string::npos);
}

// These are spot values of the G.711 A-law encoder, one small and one large magnitude, each with
// both signs.
TEST_F(RecordingWriterTest, ALawMatchesTheG711Table) {
    EXPECT_EQ(alawFromLinear(8), 0xD5);
    EXPECT_EQ(alawFromLinear(-8), 0x55);
    EXPECT_EQ(alawFromLinear(5504), 0x80);
    EXPECT_EQ(alawFromLinear(-5504), 0x00);
}

// The entry number is zero-padded to four digits, followed by a comma and the local time with
// two-digit fields.
TEST_F(RecordingWriterTest, EntryTitleIsNumberCommaTime) {
    EXPECT_EQ(entryTitle(12, makeLocalTime(2012, 5, 1, 10, 2, 3)), "0012,2012.05.01.10.02.03");
}

}  // namespace
}  // namespace dl::samplecard
