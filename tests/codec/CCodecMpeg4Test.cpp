// Decoding and encoding through libxvidcore: round trips against the source pattern, the
// recorder's picture layouts, damaged records and a missing library.
#include "codec/CCodecMpeg4.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <thread>

#include "codec/CodecFixtures.h"
#include "codec/FrameRecord.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// Always returns the pace it was built with, so the codec reads a chosen pace.
class FixedPlayPace : public PlayPaceSource {
  public:
    explicit FixedPlayPace(PlayPace pace) : pace_(pace) {}
    PlayPace playPace() const override { return pace_; }

  private:
    PlayPace pace_;
};

bool decodeRecord(CCodecMpeg4& codec, const std::vector<uint8_t>& record) {
    // The picture size comes from the record's own header, not from the caller.
    const PictureSize size = pictureSizeOfRecord(record.data(), record.size());
    return codec.Decode(size.width, size.height, record.data(), record.size());
}

TEST(CCodecMpeg4, TallPictureWeavesBackToTheSourcePattern) {
    // The arguments used here are width, height, resolution code and frame count.
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 4);
    CCodecMpeg4 codec;
    codec.setOptions({.deblock = 0, .deInterlace = 0});
    for (size_t i = 0; i < clip.records.size(); ++i) {
        ASSERT_TRUE(decodeRecord(codec, clip.records[i])) << "frame " << i;
        ASSERT_EQ(codec.decWidth(), 720);
        ASSERT_EQ(codec.decHeight(), 480);
        const uint8_t* woven = codec.GetPicture();
        EXPECT_GT(psnrDb(woven, clip.frames[i].pixels.data(), clip.frames[i].pixels.size()), 30.0)
            << "frame " << i;
    }
    // The codec keeps the record's 64-byte comment segment, marker FF FE included.
    EXPECT_EQ(codec.commentLength(), 64u);
    EXPECT_EQ(codec.comment()[0], 0xFF);
    EXPECT_EQ(codec.comment()[1], 0xFE);
}

TEST(CCodecMpeg4, SingleFieldIsLineDoubledToFullHeight) {
    const test::EncodedClip clip = test::encodeClip(720, 240, 3, 2);
    CCodecMpeg4 codec;
    for (size_t i = 0; i < clip.records.size(); ++i) {
        ASSERT_TRUE(decodeRecord(codec, clip.records[i]));
        ASSERT_EQ(codec.decHeight(), 240);
        const uint8_t* doubled = codec.GetLineDoubled();
        std::vector<uint8_t> expected(720 * 480 * 3);
        // The expected picture doubles each of the 240 source lines, giving 480 lines.
        doubleLines(clip.frames[i].pixels.data(), expected.data(), 720 * 3, 240);
        EXPECT_GT(psnrDb(doubled, expected.data(), expected.size()), 30.0);
    }
}

TEST(CCodecMpeg4, AutomaticDeinterlaceFollowsThePace) {
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 1);
    CCodecMpeg4 codec;
    codec.setOptions({.deblock = 0, .deInterlace = 0});
    ASSERT_TRUE(decodeRecord(codec, clip.records[0]));
    // A single decode with deinterlacing off gives the woven picture that each mode below is
    // computed from.
    const std::vector<uint8_t> woven(codec.GetPicture(), codec.GetPicture() + 720 * 480 * 3);

    struct Case {
        PlayPace pace;
        int mode;
    };
    // A still pace and a pace without blending both expect mode 3, and blending expects mode 2.
    // deblockOnlyBySetting changes neither.
    for (Case c : {Case{kStillPace, 3}, Case{{.blendFields = true}, 2},
                   Case{{.deblockOnlyBySetting = true}, 3},
                   Case{{.blendFields = true, .deblockOnlyBySetting = true}, 2}}) {
        FixedPlayPace pace(c.pace);
        codec.setPlayPaceSource(&pace);
        // GetPicture must follow the new options without a new decode, exactly byte for byte.
        codec.setOptions({.deblock = 0, .deInterlace = 99});
        std::vector<uint8_t> expected(woven.size());
        LinePass combAdaptive;
        deinterlace(c.mode, frameRows(woven.data(), 720 * 3, 480), expected.data(), 720, 720 * 3,
                    combAdaptive);
        EXPECT_EQ(std::vector<uint8_t>(codec.GetPicture(), codec.GetPicture() + woven.size()),
                  expected)
            << "blend " << c.pace.blendFields << ", deblock by setting "
            << c.pace.deblockOnlyBySetting;
        // The pace is local to this loop pass, so the codec must not keep a pointer to it.
        codec.setPlayPaceSource(nullptr);
    }
}

TEST(CCodecMpeg4, StreamLargerThanTheRecordSaysStaysInsideThePicture) {
    // Resolution code 2 claims 360 × 240 for a 720 × 480 stream: the decoder keeps the
    // declared size (the library refuses the other size) and writes nothing beyond it.
    const test::EncodedClip clip = test::encodeClip(720, 480, 2, 2);
    CCodecMpeg4 codec;
    for (const auto& record : clip.records) {
        decodeRecord(codec, record);
        EXPECT_EQ(codec.decWidth(), 360);
        EXPECT_EQ(codec.decHeight(), 240);
    }
}

TEST(CCodecMpeg4, PictureIsTheLastDecodedFrameWhenTakenLater) {
    // Frames decoded only to reach another one are never converted; the one taken is the
    // last that decoded, also after a record that fails.
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 4);
    CCodecMpeg4 codec;
    codec.setOptions({.deblock = 0, .deInterlace = 0});
    for (const auto& record : clip.records)
        ASSERT_TRUE(decodeRecord(codec, record));
    const std::vector<uint8_t> noStartCode = [&] {
        std::vector<uint8_t> damaged = clip.records[1];
        damaged[66] = 0x47;
        return damaged;
    }();
    // A failed decode must leave the last good picture in place.
    EXPECT_FALSE(decodeRecord(codec, noStartCode));
    const std::vector<uint8_t>& last = clip.frames.back().pixels;
    EXPECT_GT(psnrDb(codec.GetPicture(), last.data(), last.size()), 30.0);
    // The low match with frame 0 shows that the picture really is the last frame and not an
    // earlier one.
    EXPECT_LT(psnrDb(codec.GetPicture(), clip.frames[0].pixels.data(), last.size()), 30.0);
}

// Decoders started on another thread while one decodes leave its pictures as they are, byte
// for byte (starting a decoder once set the library's shared tables up anew under it).
TEST(CCodecMpeg4, DecodersStartedMeanwhileLeaveThePicturesAlone) {
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 12, 12);
    auto decodeAll = [&] {
        std::vector<std::vector<uint8_t>> pictures;
        CCodecMpeg4 codec;
        codec.setOptions({.deblock = 0, .deInterlace = 0});
        for (const auto& record : clip.records) {
            // A failed decode returns early with fewer pictures, and that also counts as
            // differing.
            if (!decodeRecord(codec, record)) return pictures;
            const uint8_t* picture = codec.GetPicture();
            pictures.emplace_back(picture, picture + 720 * 480 * 3);
        }
        return pictures;
    };
    const std::vector<std::vector<uint8_t>> alone = decodeAll();
    ASSERT_EQ(alone.size(), clip.records.size());
    std::atomic<bool> decoding{true};
    // Keeps building and running new decoders for as long as the main thread decodes.
    std::thread starter([&] {
        while (decoding) {
            CCodecMpeg4 other;
            decodeRecord(other, clip.records[0]);
        }
    });
    int differing = 0;
    for (int round = 0; round < 20; ++round)
        differing += decodeAll() != alone;
    decoding = false;
    starter.join();
    EXPECT_EQ(differing, 0) << "of 20 rounds";
}

TEST(CCodecMpeg4, DamagedRecordsFailWithoutHarm) {
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 1);
    const std::vector<uint8_t>& good = clip.records[0];
    CCodecMpeg4 codec;
    {
        TraceCapture trace;
        std::vector<uint8_t> noStartCode = good;
        noStartCode[66] = 0x47;
        EXPECT_FALSE(decodeRecord(codec, noStartCode));
        EXPECT_TRUE(trace.contains("Bad mpeg4 stream"));
    }
    // A record of zeros has no comment segment, so it fails.
    std::vector<uint8_t> noComment(good.size(), 0);
    EXPECT_FALSE(decodeRecord(codec, noComment));
    // Every cut up to 69 bytes must fail.
    for (size_t cut : {0u, 3u, 6u, 40u, 66u, 69u}) {
        std::vector<uint8_t> truncated(good.begin(), good.begin() + cut);
        EXPECT_FALSE(codec.Decode(720, 480, truncated.data(), truncated.size())) << cut;
    }
    // Cuts from byte 70 onward in steps of 997 bytes may or may not decode.
    for (size_t cut = 70; cut < good.size(); cut += 997) {
        std::vector<uint8_t> truncated(good.begin(), good.begin() + cut);
        codec.Decode(720, 480, truncated.data(), truncated.size());  // must not crash
    }
    std::vector<uint8_t> garbage = good;
    for (size_t i = 80; i < garbage.size(); i += 7)
        garbage[i] ^= 0x5A;
    decodeRecord(codec, garbage);  // may or may not give a picture; must not crash
    // After all the damage, the same codec still decodes a good record.
    EXPECT_TRUE(decodeRecord(codec, good));
}

// Bytes placed so that they end where readable memory ends: the next page is inaccessible,
// so a read past the last byte faults at once instead of going unnoticed.
class BytesBeforeGuardPage {
  public:
    // Rounds the size up to whole pages and maps one extra page, which it makes inaccessible. The
    // bytes are copied so that the last one sits just before that page: with 4096-byte pages and
    // 5000 bytes, 8192 + 4096 bytes are mapped and the data starts at offset 3192.
    explicit BytesBeforeGuardPage(const std::vector<uint8_t>& bytes) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        dataPages_ = (bytes.size() + page - 1) / page * page;
        mappedBytes_ = dataPages_ + page;
        void* mapped =
            mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // If the mapping fails, data() stays null, which the test checks.
        if (mapped == MAP_FAILED) return;
        base_ = static_cast<uint8_t*>(mapped);
        mprotect(base_ + dataPages_, page, PROT_NONE);
        data_ = base_ + dataPages_ - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~BytesBeforeGuardPage() {
        if (base_) munmap(base_, mappedBytes_);
    }
    // The destructor unmaps the pages, so a copy would unmap them a second time.
    BytesBeforeGuardPage(const BytesBeforeGuardPage&) = delete;
    BytesBeforeGuardPage& operator=(const BytesBeforeGuardPage&) = delete;
    const uint8_t* data() const { return data_; }

  private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t dataPages_ = 0;
    size_t mappedBytes_ = 0;
};

// The library reads its bit stream ahead by words and, in a stream cut short, goes on
// reading macroblocks past the end; a record at the end of a file's buffer must not fault.
TEST(CCodecMpeg4, RecordsEndingAtUnreadableMemoryAreNotReadPast) {
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 3, 2);
    std::vector<std::vector<uint8_t>> records = clip.records;
    // Adds cuts of the first two frames every 499 bytes from byte 70, plus a copy with every
    // seventh byte flipped from byte 80.
    for (const std::vector<uint8_t>& whole : {clip.records[0], clip.records[1]}) {
        for (size_t cut = 70; cut < whole.size(); cut += 499)
            records.emplace_back(whole.begin(), whole.begin() + cut);
    }
    std::vector<uint8_t> garbage = clip.records[0];
    for (size_t i = 80; i < garbage.size(); i += 7)
        garbage[i] ^= 0x5A;
    records.push_back(garbage);
    CCodecMpeg4 codec;
    for (const std::vector<uint8_t>& record : records) {
        const BytesBeforeGuardPage guarded(record);
        ASSERT_NE(guarded.data(), nullptr);
        codec.Decode(720, 480, guarded.data(), record.size());
    }
    // Whole records must still decode after all the damaged ones.
    for (const std::vector<uint8_t>& record : clip.records)
        EXPECT_TRUE(decodeRecord(codec, record));
}

TEST(CCodecMpeg4, PredictedPictureWaitsForItsKeyPicture) {
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, 2);
    CCodecMpeg4 codec;
    TraceCapture trace;
    // A predicted frame decoded before its key frame fails and leaves a trace.
    EXPECT_FALSE(decodeRecord(codec, clip.records[1]));
    EXPECT_TRUE(trace.contains("Mpeg4 predicted picture without its key picture"));
    EXPECT_TRUE(decodeRecord(codec, clip.records[0]));
    EXPECT_TRUE(decodeRecord(codec, clip.records[1]));
}

TEST(CCodecMpeg4, MissingLibraryOrEntryPointFailsWithTrace) {
    const test::EncodedClip clip = test::encodeClip(720, 240, 3, 1);
    struct Case {
        const char* library;
        const char* trace;
    };
    // A library that cannot be loaded, and one that loads but lacks the entry point, each leave
    // their own trace.
    for (Case c : {Case{"libxvidcore-absent.so.4", "xvidcore.dll not loaded"},
                   Case{"libz.so.1", "xvid_global_func error"}}) {
        TraceCapture trace;
        CCodecMpeg4 codec(c.library);
        EXPECT_FALSE(decodeRecord(codec, clip.records[0])) << c.library;
        EXPECT_TRUE(trace.contains(c.trace)) << c.library;
        // Without the library there is no picture, and encoding fails too.
        EXPECT_EQ(codec.GetPicture(), nullptr);
        EXPECT_EQ(codec.GetLineDoubled(), nullptr);
        EXPECT_FALSE(codec.Encode(clip.frames[0].pixels.data(), 720, 240, 50, true));
    }
}

TEST(CCodecMpeg4, QualityChoosesTheQuantiser) {
    struct Case {
        int quality, quant;
    };
    // Qualities outside 0 to 100 are not clamped: 1000 gives quantiser 1 and -100 gives 21.
    for (Case c : {Case{0, 12}, Case{50, 7}, Case{100, 3}, Case{90, 3}, Case{89, 3}, Case{88, 4},
                   Case{1000, 1}, Case{-100, 21}})
        EXPECT_EQ(CCodecMpeg4::quantiserForQuality(c.quality), c.quant) << c.quality;
}

TEST(CCodecMpeg4, ForcedKeyFrameAndSizeChangeRecreateTheEncoder) {
    CCodecMpeg4 codec;
    const BgrPicture small = makeTestPattern(360, 240, 0, "1");
    const BgrPicture large = makeTestPattern(720, 480, 0, "2");
    ASSERT_TRUE(codec.Encode(small.pixels.data(), 360, 240, 50, true));
    // Type 1 follows the forced key frame and the change of size, and type 2 follows the unforced
    // frame at an unchanged size.
    EXPECT_EQ(codec.encodedType(), 1);
    ASSERT_TRUE(codec.Encode(small.pixels.data(), 360, 240, 50, false));
    EXPECT_EQ(codec.encodedType(), 2);
    ASSERT_TRUE(codec.Encode(large.pixels.data(), 720, 480, 50, false));
    EXPECT_EQ(codec.encodedType(), 1);
    const uint8_t* out = codec.encodedData();
    // After the size change, the output starts with the MPEG-4 start code 00 00 01 B0, a new
    // stream header.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0, 0, 1, 0xB0}));
}

}  // namespace
}  // namespace dl
