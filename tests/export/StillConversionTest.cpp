// The still export's conversion of a stretch: how many stills, their names and spacing,
// the stills of a field recording, cancel and a failed save.
#include "export/StillConversionWorker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MemoryCamera.h"
#include "RecordingHost.h"
#include "codec/FrameRecord.h"
#include "common/TestSupport.h"
#include "export/ExportCodecs.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::TempDir;

// The fields run year, month, weekday, day, hour, minute, second, milliseconds; 450 ms prints as
// hundredths "45", and camera indexes 0, 1 and 2 become cam1, cam2 and rear.
TEST(StillFileName, BlankAfterTheDayAndHundredths) {
    SYSTEMTIME time{2010, 5, 1, 3, 12, 3, 7, 450};
    EXPECT_EQ(stillFileName("/out", time, 0), "/out/2010.05.03. 12.03.07.45_cam1.jpg");
    EXPECT_EQ(stillFileName("/out", time, 1), "/out/2010.05.03. 12.03.07.45_cam2.jpg");
    EXPECT_EQ(stillFileName("/out", time, 2), "/out/2010.05.03. 12.03.07.45_rear.jpg");
}

// Shared fixture: the folder the stills go to, a TurboJPEG codec pair and a host that records the
// worker's run and can request a cancel.
struct Conversion {
    TempDir dir;
    test::TurboJpegDecoder decoder;
    test::TurboJpegEncoder encoder;
    test::RecordingHost host;

    // The span ends 1 ms short of start plus seconds, so 3 seconds gives start to start+2999 ms on
    // camera 0.
    StillRequest request(const test::MemoryCamera& camera, int seconds, int rate) {
        return {.folder = dir.path(),
                .camera = 0,
                .startMs = camera.startMs(),
                .endMs = camera.startMs() + seconds * 1000 - 1,
                .rate = rate};
    }
    // Sorted file names, which line up with the stills' times because the names start with the
    // time.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const std::string& path : findEntries(dir.path(), "*.jpg"))
            names.push_back(fileNameOf(path));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Locates the JPEG comment segment through walkLeadingSegments and returns its bytes; it works on
// a saved still and on a camera's raw record alike.
std::string commentOf(const std::string& jpeg) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(jpeg.data());
    LeadingSegments segments = walkLeadingSegments(bytes, jpeg.size());
    return jpeg.substr(segments.comment.offset, segments.comment.length);
}

SYSTEMTIME recordingStart() {
    return samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
}

// Rate 5 gives a still every 200 ms, so 3 seconds make 15; still i is at second 7 + i/5 with
// hundredths (i%5)*20, e.g. i=7 gives 12.03.08.40.
TEST(StillConversion, RateFiveOverThreeSecondsOfFifteenFps) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart()});
    Conversion run;
    StillConversionWorker worker(run.request(camera, 3, 5), camera, run.decoder, run.encoder);
    EXPECT_EQ(worker.run(run.host), kExportDone);
    std::vector<std::string> names = run.names();
    ASSERT_EQ(names.size(), 15u);
    for (size_t i = 0; i < names.size(); ++i) {
        int hundredths = int(i % 5) * 20;
        char expected[64];
        std::snprintf(expected, sizeof expected, "2010.05.03. 12.03.%.2d.%.2d_cam1.jpg",
                      7 + int(i / 5), hundredths);
        EXPECT_EQ(names[i], expected);
    }
}

// Uses the project's own JPEG codec in place of TurboJPEG; 2 seconds at rate 2 yields 4 stills
// from the 30 frames.
TEST(StillConversion, EachStillCarriesItsFrameHeader) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart(), .frameCount = 30});
    Conversion run;
    CCodecJpg codec;
    JpegFrameDecoder decoder(codec);
    JpegFrameEncoder encoder(codec);
    StillConversionWorker worker(run.request(camera, 2, 2), camera, decoder, encoder);
    ASSERT_EQ(worker.run(run.host), kExportDone);
    std::vector<std::string> names = run.names();
    ASSERT_EQ(names.size(), 4u);

    // Walks the camera again from its start, skipping frames until one's still name matches the
    // saved still, so the raw record read next belongs to that still.
    camera.rewind(camera.startMs());
    CameraFrame frame;
    std::string record;
    for (int i = 0; i < 4; ++i) {
        do {
            ASSERT_TRUE(camera.next(frame));
        } while (stillFileName(run.dir.path(), frame.time, 0) != run.dir.file(names[size_t(i)]));
        camera.readRecord(record);
        std::string still = test::readFile(run.dir.file(names[size_t(i)]));
        EXPECT_EQ(commentOf(still), commentOf(record)) << names[size_t(i)];
        EXPECT_EQ(commentOf(still).size(), 64u);
    }
}

// A one-second span at rate 1 yields a single still, which must decode at the full 720x480 size.
TEST(StillConversion, FieldPicturesAreSavedWithDoubledLines) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart(), .frameCount = 5, .resolutionCode = 3});
    Conversion run;
    StillConversionWorker worker(run.request(camera, 1, 1), camera, run.decoder, run.encoder);
    EXPECT_EQ(worker.run(run.host), kExportDone);
    ASSERT_EQ(run.names().size(), 1u);
    std::string jpeg = test::readFile(run.dir.file(run.names()[0]));
    test::TurboJpegDecoder check;
    EXPECT_TRUE(check.decode(jpeg, 720, 480));
}

// The cancel is requested before run starts, so the worker stops without saving any still.
TEST(StillConversion, CancelStopsAtTheNextFrame) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart()});
    Conversion run;
    run.host.requestCancel();
    StillConversionWorker worker(run.request(camera, 3, 5), camera, run.decoder, run.encoder);
    EXPECT_EQ(worker.run(run.host), kExportCancelled);
    EXPECT_TRUE(run.names().empty());
}

// The folder names an entry that doesn't exist inside the temp folder, so the first save fails and
// the count of stills written stays 0.
TEST(StillConversion, UnwritableFolderIsAFailure) {
    test::setTimeZone("UTC-9");
    test::MemoryCamera camera({.start = recordingStart()});
    Conversion run;
    StillRequest request = run.request(camera, 3, 5);
    request.folder = run.dir.file("missing");
    StillConversionWorker worker(request, camera, run.decoder, run.encoder);
    EXPECT_EQ(worker.run(run.host), kExportFailed);
    EXPECT_EQ(worker.stillsWritten(), 0);
}

}  // namespace
}  // namespace dl
