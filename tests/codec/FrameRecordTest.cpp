// The leading segments of frame records and JPEG images.
#include "codec/FrameRecord.h"

#include <gtest/gtest.h>

#include "codec/CodecFixtures.h"

namespace dl {
namespace {

struct SizeCase {
    int code;
    PictureSize size;
};

class PictureSizeOfRecord : public testing::TestWithParam<SizeCase> {};

// Every code gets the same payload bytes, so only the resolution code changes the expected size.
TEST_P(PictureSizeOfRecord, FollowsTheResolutionByte) {
    const uint8_t payload[] = {0, 0, 1, 0xB0};
    auto record = test::makeFrameRecord(GetParam().code, payload, sizeof payload);
    EXPECT_EQ(pictureSizeOfRecord(record.data(), record.size()), GetParam().size);
}

// Codes 130 to 132 are 2 to 4 plus 128 and keep those widths with 288 or 576 lines in place of 240
// or 480; codes 5 and 0 give 720×480 as 4 does.
INSTANTIATE_TEST_SUITE_P(Codes, PictureSizeOfRecord,
                         testing::Values(SizeCase{2, {360, 240}}, SizeCase{3, {720, 240}},
                                         SizeCase{4, {720, 480}}, SizeCase{130, {360, 288}},
                                         SizeCase{131, {720, 288}}, SizeCase{132, {720, 576}},
                                         SizeCase{5, {720, 480}}, SizeCase{0, {720, 480}}));

TEST(FrameRecord, SizeSkipsApplicationSegmentsAndSurvivesTruncation) {
    const uint8_t payload[] = {0, 0, 1};
    auto plain = test::makeFrameRecord(3, payload, sizeof payload);
    // A start marker, then a segment with two data bytes (length field 4) and an empty one (length
    // 2); plain from its third byte follows, so the record's own segments come after both.
    std::vector<uint8_t> withApp = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04,
                                    0xAA, 0xBB, 0xFF, 0xE1, 0x00, 0x02};
    withApp.insert(withApp.end(), plain.begin() + 2, plain.end());
    EXPECT_EQ(pictureSizeOfRecord(withApp.data(), withApp.size()), (PictureSize{720, 240}));
    // Every prefix of up to 20 bytes still yields a size, 720×480, rather than failing.
    for (size_t cut = 0; cut < 21; ++cut)
        EXPECT_EQ(pictureSizeOfRecord(plain.data(), cut), (PictureSize{720, 480})) << cut;
    const Segment comment = findRecordComment(plain.data(), plain.size());
    EXPECT_EQ(comment.offset, 2u);
    EXPECT_EQ(comment.length, 64u);
    // 40 bytes cannot hold a 64-byte segment starting at offset 2, so no comment is found.
    EXPECT_FALSE(findRecordComment(plain.data(), 40).present());
}

TEST(FrameRecord, LeadingSegmentsStopAtOtherMarkersAndAtTheEnd) {
    const std::vector<uint8_t> image = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 1,    2,
                                        0xFF, 0xFE, 0x00, 0x03, 9,    0xFF, 0xDB, 0x00};
    const LeadingSegments all = walkLeadingSegments(image.data(), image.size());
    // The first segment spans 6 bytes: two marker bytes plus a length of 4 that counts its own two
    // bytes and the two data bytes.
    EXPECT_EQ(all.app0.offset, 2u);
    EXPECT_EQ(all.app0.length, 6u);
    EXPECT_FALSE(all.app1.present());
    EXPECT_EQ(all.comment.offset, 8u);
    EXPECT_EQ(all.comment.length, 5u);
    EXPECT_EQ(all.end, 13u);
    // Eleven bytes end inside the second segment's length field, so that segment is dropped and
    // end stays after the first.
    const LeadingSegments cut = walkLeadingSegments(image.data(), 11);
    EXPECT_TRUE(cut.app0.present());
    EXPECT_FALSE(cut.comment.present());
    EXPECT_EQ(cut.end, 8u);
}

}  // namespace
}  // namespace dl
