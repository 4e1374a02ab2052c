// A channel's decode worker given its jobs in one batch, as it gets them when it falls
// behind: the picture of the last job is the one a decoder fed every record in order
// makes, also when a JPEG job stands between MPEG-4 jobs of one camera.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "DriveFixture.h"
#include "playback/ChannelDecodeWorker.h"

namespace dl {
namespace {

using test::ChannelPlan;

// The job that feeds frames from..to of file and shows the last.
DecodeJob jobOf(const CInfoVdxFile& file, int from, int to, uint64_t serial) {
    DecodeJob job;
    job.serial = serial;
    job.dataPath = file.GetDataPath();
    job.codecKind = file.codecKind();
    for (int i = from; i <= to; ++i)
        job.records.push_back({file.frames()[size_t(i)].offset, file.frames()[size_t(i)].size});
    job.selfContained =
        job.codecKind != CodecKind::Mpeg4 || file.frames()[size_t(from)].frameType != 3;
    return job;
}

// The worker's wake-up, held on its first call until released: the jobs pushed meanwhile
// reach the worker as one batch.
struct HeldWake {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    void operator()() {
        std::unique_lock lock(mutex);
        if (entered) return;
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void waitUntilEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

TEST(DecodeWorker, AJpegJobInABatchDoesNotCutTheMpeg4RecordsBeforeIt) {
    test::LoadedFixture fixture(
        {ChannelPlan{0, 30, 10, 10, 2, 0, true}, ChannelPlan{1, 30, 10, 10, 1, 0, true}});
    const CInfoVdxFile& mpeg4 = fixture.drive.channel(0).file(0);
    const CInfoVdxFile& jpeg = fixture.drive.channel(1).file(0);
    ASSERT_EQ(mpeg4.codecKind(), CodecKind::Mpeg4);
    ASSERT_EQ(jpeg.codecKind(), CodecKind::Jpeg);
    ASSERT_EQ(mpeg4.frames()[2].frameType, 3);

    // Frames 0, 1 and 2 fed in order by one decoder.
    FrameDecoders reference;
    FrameRecordReader reader;
    for (int i = 0; i <= 2; ++i) {
        const RecordSpan span{mpeg4.frames()[size_t(i)].offset, mpeg4.frames()[size_t(i)].size};
        const uint8_t* bytes = reader.read(mpeg4.GetDataPath(), span);
        ASSERT_NE(bytes, nullptr);
        ASSERT_TRUE(reference.decode(0, CodecKind::Mpeg4, bytes, span.size));
    }
    const ShownPicture expected = reference.takeShown(0, {});

    HeldWake wake;
    ChannelDecodeWorker worker(0, [&wake] { wake(); });
    worker.push(jobOf(mpeg4, 0, 0, 1));
    wake.waitUntilEntered();
    // Stepping on across the other camera's JPEG frame and back while the worker is busy.
    worker.push(jobOf(mpeg4, 1, 1, 2));
    worker.push(jobOf(jpeg, 0, 0, 3));
    worker.push(jobOf(mpeg4, 2, 2, 4));
    wake.release();
    worker.waitUntilIdle();
    std::optional<DecodedFrame> shown = worker.take();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->serial, 4u);
    ASSERT_EQ(shown->picture.width, expected.width);
    ASSERT_EQ(shown->picture.height, expected.height);
    EXPECT_TRUE(shown->picture.bgr == expected.bgr) << "the third frame decoded without the second";
}

}  // namespace
}  // namespace dl
