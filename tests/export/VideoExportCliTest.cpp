// drivlook-cli export-avi and stills on a recorded event, read back by ffprobe.
#include <gtest/gtest.h>

#include <algorithm>

#include "ExternalTools.h"
#include "Mpeg4Card.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::TempDir;

struct EventCard {
    TempDir card, out, config;
    std::string env;
    std::string video;

    // Front and rear at 15 fps for 3 s (720×240 fields), audio for the first 2 s.
    EventCard() : env("XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9") {
        test::setTimeZone("UTC-9");
        video = test::writeMpeg4Event(card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7),
                                      15, 45, 3, {0, 2}, 2);
    }
    test::CliResult run(const char* command, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR, command,
                                             "--video", video, "--out", out.path()});
        return test::runCli(env, arguments);
    }
};

TEST(ExportAviCli, OneFilePerRecordedCamera) {
    EventCard event;
    test::CliResult result = event.run("export-avi", {"--fps", "30", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["files"],
              (std::vector<std::string>{event.out.file("20100503_120307_cam1.avi"),
                                        event.out.file("20100503_120307_rear.avi")}));
    EXPECT_EQ(report["message"], "AVI OK");
    for (const std::string path : report["files"]) {
        nlohmann::json probe = test::probeStreams(path);
        nlohmann::json video = test::streamOfType(probe, "video");
        EXPECT_EQ(video["r_frame_rate"], "15/1");
        EXPECT_EQ(video["width"], 720);
        EXPECT_EQ(video["height"], 480);
        EXPECT_EQ(video["nb_read_frames"], "45");
        EXPECT_EQ(test::decodeAudioSamples(path).size(), 3u * 8000);
    }
    EXPECT_NE(result.err.find("export-avi: Rear / converting 100%"), std::string::npos);
}

TEST(ExportAviCli, RefusalsComeWithTheDialogsMessages) {
    EventCard event;
    test::CliResult noCamera = event.run("export-avi", {"--cameras", "2"});
    EXPECT_EQ(noCamera.exitCode, 0) << "camera 2 has no files: nothing to write";
    test::CliResult bad =
        event.run("export-avi", {"--from", "2010.05.03 12:03:09", "--to", "2010.05.03 12:03:08"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("AVI Error."), std::string::npos) << bad.err;
    EXPECT_EQ(findEntries(event.out.path(), "*").size(), 0u);
}

TEST(StillsCli, RateFiveOverTwoSecondsOfTwoCameras) {
    EventCard event;
    test::CliResult result = event.run("stills", {"--cameras", "1,3", "--fps", "5", "--seconds",
                                                  "2", "--from", "2010.05.03 12:03:08"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> names;
    for (const std::string& path : findEntries(event.out.path(), "*.jpg"))
        names.push_back(fileNameOf(path));
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "2010.05.03. 12.03.08.00_cam1.jpg");
    EXPECT_EQ(names.back(), "2010.05.03. 12.03.09.80_rear.jpg");
}

TEST(StillsCli, NoCameraIsRefused) {
    EventCard event;
    test::CliResult result = event.run("stills", {"--cameras", ""});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("No selected camera."), std::string::npos) << result.err;
}

}  // namespace
}  // namespace dl
