// JPEG frames and stills: decoding with the recorder's layouts, and stills that keep the
// source frame's segments.
#include "codec/CCodecJpg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codec/CodecFixtures.h"
#include "common/TestSupport.h"

namespace dl {
namespace {

using Bytes = std::vector<uint8_t>;

// A JPEG frame record as the recorder writes it: FF D8, the comment segment with the frame
// header, then the rest of a JPEG image of the stored picture.
Bytes jpegFrameRecord(const BgrPicture& stored, int resolutionCode) {
    // The header holds the record's frame header with no picture. EncodeWithSegments carries its
    // segments into the JPEG, encoded at quality 90.
    const Bytes header = test::makeFrameRecord(resolutionCode, nullptr, 0);
    CCodecJpg codec;
    EXPECT_TRUE(codec.EncodeWithSegments(header.data(), header.size(), stored.width, stored.height,
                                         stored.pixels.data(), 90));
    return Bytes(codec.encodedData(), codec.encodedData() + codec.encodedLength());
}

// True when needle appears as a contiguous run anywhere in haystack.
bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

TEST(CCodecJpg, FrameRecordDecodesToTheWovenSourcePattern) {
    const BgrPicture frame = makeTestPattern(720, 480, 3, "10:20:33");
    // The stored picture has the two fields stacked, and decoding with deinterlacing off must
    // weave them back into the 720 × 480 source.
    const Bytes record = jpegFrameRecord(stackFields(frame), 4);
    CCodecJpg codec;
    codec.setOptions({.deblock = 0, .deInterlace = 0});
    ASSERT_TRUE(codec.Decode(record.data(), record.size()));
    EXPECT_EQ(codec.width(), 720);
    EXPECT_EQ(codec.height(), 480);
    EXPECT_GT(psnrDb(codec.GetPicture(), frame.pixels.data(), frame.pixels.size()), 30.0);
    // The comment segment is the 64 bytes right after FF D8, at offsets 2 to 65.
    EXPECT_EQ(codec.commentSegment(), Bytes(record.begin() + 2, record.begin() + 66));
    EXPECT_TRUE(codec.app1Segment().empty());
}

TEST(CCodecJpg, DamagedImageDoesNotSpoilTheImagesAfterIt) {
    const Bytes kStartOfFrame = {0xFF, 0xC0};
    const BgrPicture frame = makeTestPattern(720, 480, 3, "10:20:33");
    const Bytes good = jpegFrameRecord(stackFields(frame), 4);
    struct Damage {
        const char* name;
        Bytes record;
    };
    Bytes unknownMarker = good;
    // Byte 66 is the FF of the following marker, so byte 67 is its code.
    unknownMarker[67] = 0x32;  // the marker after the comment segment
    Bytes zeroFilled = good;
    std::fill(zeroFilled.begin() + 66, zeroFilled.end(), 0);
    Bytes garbage = good;
    for (size_t i = 70; i < garbage.size(); i += 3)
        garbage[i] ^= 0xA5;
    // The frame header again after stray bytes: a warning, then an error in the same image.
    const auto frameHeader =
        std::search(good.begin(), good.end(), kStartOfFrame.begin(), kStartOfFrame.end());
    // Keeps everything up to 19 bytes past the first start-of-frame marker, adds two stray zero
    // bytes, then repeats the image from offset 66, which brings the frame header a second time.
    Bytes headerTwice(good.begin(), frameHeader + 19);
    headerTwice.insert(headerTwice.end(), {0x00, 0x00});
    headerTwice.insert(headerTwice.end(), good.begin() + 66, good.end());
    for (const Damage& damage :
         {Damage{"unknown marker", unknownMarker}, Damage{"frame header twice", headerTwice},
          Damage{"zero-filled", zeroFilled}, Damage{"garbage", garbage},
          Damage{"cut short", Bytes(good.begin(), good.begin() + 300)}}) {
        // The damaged image decoded, or only its size read, before the good one.
        for (const bool sizeOnly : {false, true}) {
            // A fresh codec for each run, so the only state the good decode can inherit is what
            // the damaged call left behind.
            CCodecJpg codec;
            codec.setOptions({.deblock = 0, .deInterlace = 0});
            int width = 0, height = 0;
            if (sizeOnly)
                codec.GetSize(damage.record.data(), damage.record.size(), width, height);
            else
                codec.Decode(damage.record.data(), damage.record.size());
            ASSERT_TRUE(codec.Decode(good.data(), good.size()))
                << damage.name << (sizeOnly ? ", size read" : ", decoded");
            // The good image must decode fully after any damaged one, whatever the damaged call
            // returned.
            EXPECT_GT(psnrDb(codec.GetPicture(), frame.pixels.data(), frame.pixels.size()), 30.0)
                << damage.name;
        }
    }
}

TEST(CCodecJpg, SavedFieldStillIsDoubledAndKeepsTheFrameHeader) {
    const BgrPicture field = makeTestPattern(720, 240, 0, "10:20:30");
    // Resolution code 3 with a 720 × 240 picture stands for a single field.
    const Bytes record = jpegFrameRecord(field, 3);
    CCodecJpg codec;
    ASSERT_TRUE(codec.Decode(record.data(), record.size()));
    test::TempDir dir;
    const std::string path = dir.file("still.jpg");
    ASSERT_TRUE(codec.SaveJpeg(240, 720, codec.GetPicture(), record.data(), record.size(), path));
    const std::string file = test::readFile(path);
    const Bytes still(file.begin(), file.end());
    // FF D8, the source's comment segment (no APP0/APP1 in the source), then the image.
    EXPECT_EQ(Bytes(still.begin(), still.begin() + 66), Bytes(record.begin(), record.begin() + 66));
    EXPECT_TRUE(contains(still, Bytes(record.begin() + 2, record.begin() + 66)));
    EXPECT_EQ(still[66], 0xFF);
    EXPECT_EQ(still[67], 0xDB);  // the library's own JFIF APP0 was dropped
    int width = 0, height = 0;
    EXPECT_TRUE(codec.GetSize(still.data(), still.size(), width, height));
    EXPECT_EQ(width, 720);
    // The saved still reports twice the field's height.
    EXPECT_EQ(height, 480);
}

struct SegmentCase {
    uint8_t marker;
    size_t payloadBytes;
    bool kept;
};

class CarriedSegment : public testing::TestWithParam<SegmentCase> {};

TEST_P(CarriedSegment, OnlyWhenItFitsItsBuffer) {
    const SegmentCase c = GetParam();
    // The length field counts itself, so it is two more than the payload.
    const size_t length = c.payloadBytes + 2;
    // FF D8, then one segment: marker, then its length high byte first. The casts keep only the
    // low eight bits of each shift.
    Bytes source = {0xFF,
                    0xD8,
                    0xFF,
                    c.marker,
                    static_cast<uint8_t>(length >> 8),
                    static_cast<uint8_t>(length)};
    source.resize(source.size() + c.payloadBytes, 0x41);
    const Bytes segment(source.begin() + 2, source.end());
    const BgrPicture picture = makeTestPattern(64, 32, 0, "1");
    CCodecJpg codec;
    ASSERT_TRUE(
        codec.EncodeWithSegments(source.data(), source.size(), 64, 32, picture.pixels.data(), 80));
    const Bytes out(codec.encodedData(), codec.encodedData() + codec.encodedLength());
    EXPECT_EQ(contains(out, segment), c.kept);
    ASSERT_TRUE(codec.Decode(out.data(), out.size()));
    const Bytes& decoded = c.marker == 0xE0   ? codec.app0Segment()
                           : c.marker == 0xE1 ? codec.app1Segment()
                                              : codec.commentSegment();
    EXPECT_EQ(decoded.empty(), !c.kept);
}

// With marker and length, each kept segment totals exactly 256, 512 or 2048 bytes (252+4, 508+4,
// 2044+4). One more payload byte drops it.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CarriedSegment,
    testing::Values(SegmentCase{0xFE, 252, true}, SegmentCase{0xFE, 253, false},
                    SegmentCase{0xE0, 508, true}, SegmentCase{0xE0, 509, false},
                    SegmentCase{0xE1, 2044, true}, SegmentCase{0xE1, 2045, false}));

TEST(CCodecJpg, DamagedImagesFailOrDecodeWithoutHarm) {
    const Bytes record = jpegFrameRecord(makeTestPattern(360, 240, 1, "1"), 2);
    CCodecJpg codec;
    ASSERT_TRUE(codec.Decode(record.data(), record.size()));
    const Bytes zeros(record.size(), 0);
    // All zeros fail to decode, and so does a record cut to 40 bytes.
    EXPECT_FALSE(codec.Decode(zeros.data(), zeros.size()));
    EXPECT_FALSE(codec.Decode(record.data(), 40));
    int width = 0, height = 0;
    EXPECT_FALSE(codec.GetSize(zeros.data(), zeros.size(), width, height));
    EXPECT_EQ(width, 360);  // the last decoded size
    // Cuts from byte 70 onward in steps of 301 bytes.
    for (size_t cut = 70; cut < record.size(); cut += 301)
        codec.Decode(record.data(), cut);  // may show a partial picture; must not crash
    Bytes huge = record;
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        // In the frame header, the height follows the marker (2 bytes), the length (2 bytes) and
        // the precision (1 byte), so it sits at i+5 and i+6; 0xEA60 is 60000.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // start of frame: claim 60000 lines
            huge[i + 5] = 0xEA;
            huge[i + 6] = 0x60;
            break;
        }
    }
    EXPECT_FALSE(codec.Decode(huge.data(), huge.size()));
    // Null pixels and a folder that does not exist make SaveJpeg fail.
    EXPECT_FALSE(codec.SaveJpeg(240, 360, nullptr, record.data(), record.size(), "/nonexistent/x"));
}

TEST(CCodecJpg, UnwritableStillLeavesNothingBehind) {
    const BgrPicture picture = makeTestPattern(64, 32, 0, "1");
    test::TempDir dir;
    const std::string folderInTheWay = dir.file("still.jpg");
    // The still's path is an existing folder with a file inside, so the save cannot create it.
    test::writeFile(folderInTheWay + "/inside", "x");
    CCodecJpg codec;
    EXPECT_FALSE(codec.SaveJpeg(32, 64, picture.pixels.data(), nullptr, 0, folderInTheWay));
    // The failed save must leave the folder's content untouched.
    EXPECT_EQ(test::readFile(folderInTheWay + "/inside"), "x");
}

}  // namespace
}  // namespace dl
