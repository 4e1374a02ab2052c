// Our encoder's frames read by an independent decoder (ffmpeg).
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/RunCli.h"
#include "codec/CodecFixtures.h"
#include "common/TestSupport.h"

namespace dl {
namespace {

TEST(IndependentDecoder, FfmpegDecodesTheRecordPayloads) {
    const int frameCount = 3;
    const test::EncodedClip clip = test::encodeClip(720, 480, 4, frameCount);
    test::TempDir dir;
    // The payload of each record is what follows its 64-byte comment segment.
    std::string stream;
    for (const auto& record : clip.records)
        stream.append(record.begin() + 66, record.end());
    test::writeFile(dir.file("clip.m4v"), stream);
    const std::string command =
        "ffmpeg -v error -y -f m4v -i " + test::shellQuote(dir.file("clip.m4v")) +
        " -f rawvideo -pix_fmt bgr24 " + test::shellQuote(dir.file("clip.bgr"));
    // std::system returns 0 only if the shell ran ffmpeg and it exited successfully, so ffmpeg
    // must be on the path.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string decoded = test::readFile(dir.file("clip.bgr"));
    const size_t frameBytes = 720 * 480 * 3;
    // bgr24 takes 3 bytes a pixel, 1,036,800 bytes a frame, so a frame lost or added shows in the
    // size.
    ASSERT_EQ(decoded.size(), frameCount * frameBytes);
    for (int i = 0; i < frameCount; ++i) {
        // The source frame goes through stackFields to match the payload's layout before PSNR is
        // taken over the whole frame.
        const BgrPicture stored = stackFields(clip.frames[i]);
        const auto* ours = reinterpret_cast<const uint8_t*>(decoded.data()) + i * frameBytes;
        EXPECT_GT(psnrDb(ours, stored.pixels.data(), frameBytes), 30.0) << "frame " << i;
    }
}

}  // namespace
}  // namespace dl
